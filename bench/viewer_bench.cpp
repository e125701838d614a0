// Microbenchmarks of the viewer's hot paths on the two benchmark documents (16,382 lines of 80 and
// of 1,000 characters): building the line index, a search that finds nothing, drawing a page, and
// whole in-process runs (start-up, holding a key) with the terminal bytes of every frame counted.
//
//   selfdoc_bench [benchmark flags]     runs the benchmarks
//   selfdoc_bench --write-text FOLDER WIDTH [LINES]  writes the text of the document of WIDTH
//                                                    (of LINES lines) for the process comparisons
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_documents.hpp"
#include "document/load_document.hpp"
#include "frame_backend.hpp"
#include "base/find_utf8.hpp"
#include "base/fold.hpp"
#include "viewer/navigation.hpp"
#include "viewer/render.hpp"
#include "viewer/command_table.hpp"
#include "viewer/session.hpp"
#include "viewer_harness.hpp"

namespace selfdoc::bench {
namespace {

constexpr int Rows = 25;
constexpr int Cols = 80;

// The benchmark document of `width` as a loadable file, written once per run (and removed at its end).
const std::string& DocumentPath(int width) {
  static std::map<int, std::string> paths;
  auto [entry, added] = paths.try_emplace(width);
  if (added) {
    testing::DocumentFile document;
    document.lines = BenchLines(width);
    entry->second = testing::WriteTempFile(testing::DocumentBytes(document), "bench" + std::to_string(width));
  }
  return entry->second;
}

// The UTF-8 benchmark document of `text`, likewise.
const std::string& Utf8DocumentPath(Utf8Text text) {
  static std::map<Utf8Text, std::string> paths;
  auto [entry, added] = paths.try_emplace(text);
  if (added) {
    entry->second = testing::WriteTempFile(testing::DocumentBytes(testing::Utf8Document(Utf8BenchLines(text))),
                                           "bench-utf8-" + std::to_string(static_cast<int>(text)));
  }
  return entry->second;
}

// A session with the document loaded as start-up loads it, on a 25 x 80 screen.
struct BenchSession {
  explicit BenchSession(int width) : BenchSession(DocumentPath(width)) {}
  explicit BenchSession(const std::string& path)
      : backend(path, Deliveries{}), session(backend.AsPorts(), ScreenModel(Rows, Cols, false)) {
    const auto file = session.ports.files.OpenForReading(path);
    session.document = *LoadDocument(*file, [this](std::size_t size) {
      return session.ports.files.AllocateLargeBlock(size);
    });
    session.view.TopLine = 1;
    session.view.FirstCol = 1;
    session.view.LastTopLine = LastTopLineFor(session.document.LineCount, Rows);
    session.view.MatchAttr = ReverseAttr(session.document.BodyAttr);
  }

  FrameBackend backend;
  Session session;
};

// The whole index, on the data of a loaded document: a new document on the same bytes each round.
void BM_BuildLineIndex(benchmark::State& bm) {
  BenchSession bench(static_cast<int>(bm.range(0)));
  const Document& loaded = bench.session.document;
  DocHead head;
  head.LineCount = static_cast<uint32_t>(loaded.LineCount);
  head.DataSize = loaded.DataSize;
  const auto keep = [](uint8_t*, std::size_t) {};
  for (auto _ : bm) {
    Document document(head, MemoryBlock(loaded.DocData.get(), keep, 0));
    document.BuildLineIndex(document.LineCount);
    benchmark::DoNotOptimize(document.Line(document.LineCount));
  }
  bm.SetBytesProcessed(bm.iterations() * loaded.DataSize);
}
BENCHMARK(BM_BuildLineIndex)->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth)->Unit(benchmark::kMicrosecond);

// FindNext from the top of the document over every line, finding `word` nowhere.
void FindNothing(benchmark::State& bm, std::string_view word) {
  BenchSession bench(static_cast<int>(bm.range(0)));
  Session& session = bench.session;
  const std::string folded = FoldUpper(word);
  for (auto _ : bm) {
    session.search.SearchText = folded;
    session.search.FoundLine = 0;
    FindNext(session);
  }
  if (session.search.FoundCol != NoMatch || session.search.FoundLine != session.document.LineCount) {
    bm.SkipWithError("the search word was found");
  }
  bm.SetBytesProcessed(bm.iterations() * session.document.DataSize);
}
void BM_FindNextNoMatch(benchmark::State& bm) { FindNothing(bm, MissingWord); }
BENCHMARK(BM_FindNextNoMatch)->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth)->Unit(benchmark::kMicrosecond);

// FindNext over a UTF-8 document: an ASCII word in English with accented letters (its e must still
// find é), a Cyrillic one in Russian; found nowhere.
void BM_FindNextUtf8NoMatch(benchmark::State& bm) {
  const auto text = static_cast<Utf8Text>(bm.range(0));
  BenchSession bench(Utf8DocumentPath(text));
  Session& session = bench.session;
  const std::string word(text == Utf8Text::Russian ? MissingRussianWord : MissingWord);
  session.search.SearchText = word;
  session.search.folded = FoldForSearch(word);
  for (auto _ : bm) {
    session.search.FoundLine = 0;
    FindNext(session);
  }
  if (session.search.FoundCol != NoMatch || session.search.FoundLine != session.document.LineCount) {
    bm.SkipWithError("the search word was found");
  }
  bm.SetBytesProcessed(bm.iterations() * session.document.DataSize);
}
BENCHMARK(BM_FindNextUtf8NoMatch)->ArgName("russian")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same with the vowels, each of which the search tests with its accented forms too.
void BM_FindNextVowelsNoMatch(benchmark::State& bm) { FindNothing(bm, "aeiou"); }
BENCHMARK(BM_FindNextVowelsNoMatch)->ArgName("width")->Arg(WideWidth)->Unit(benchmark::kMicrosecond);

// A whole page drawn into the screen model, the top line moving through the document.
void BM_DrawPage(benchmark::State& bm) {
  BenchSession bench(static_cast<int>(bm.range(0)));
  View& view = bench.session.view;
  for (auto _ : bm) {
    view.TopLine = view.TopLine % view.LastTopLine + 1;
    DrawPage(bench.session);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPage)->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth);

// A whole run in-process: start-up up to the first frame, then Esc.
void BM_StartToFirstPage(benchmark::State& bm) {
  const std::string& path = DocumentPath(static_cast<int>(bm.range(0)));
  std::size_t firstFrame = 0;
  for (auto _ : bm) {
    FrameBackend backend(path, OneAtATime({keys::Esc}));
    Session session(backend.AsPorts(), ScreenModel(Rows, Cols, false));
    if (RunToEnd(session, "") != 0) bm.SkipWithError("the viewer failed");
    firstFrame = backend.framesBeforeDelivery.at(0);
  }
  bm.counters["first_frame_bytes"] = static_cast<double>(firstFrame);
}
BENCHMARK(BM_StartToFirstPage)->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth)->Unit(benchmark::kMillisecond);

// A key held from one end of the document to the other, in a whole run: `lead` keys first (not
// counted), then `moveKey` as many times as it moves the view, then Esc. per_move is CPU time per
// move (start-up included); the byte counters are the terminal bytes of the moves' frames.
struct KeyHold {
  std::vector<KeyWord> lead;
  KeyWord moveKey;
  int32_t moves;
};

KeyHold HoldFor(std::string_view name) {
  const int32_t lineMoves = BenchLineCount - (Rows - 1);  // from TopLine 1 to LastTopLine
  if (name == "Down") return {{}, keys::Down, lineMoves};
  if (name == "Up") return {{keys::End}, keys::Up, lineMoves};
  return {{}, keys::PgDn, (lineMoves + Rows - 2) / (Rows - 1)};
}

void HoldKey(benchmark::State& bm, std::string_view name) {
  const KeyHold hold = HoldFor(name);
  std::vector<KeyWord> script = hold.lead;
  script.insert(script.end(), static_cast<std::size_t>(hold.moves), hold.moveKey);
  script.push_back(keys::Esc);
  const std::string& path = DocumentPath(static_cast<int>(bm.range(0)));

  std::size_t moveBytes = 0, largestMove = 0;
  for (auto _ : bm) {
    FrameBackend backend(path, OneAtATime(script));
    Session session(backend.AsPorts(), ScreenModel(Rows, Cols, false));
    if (RunToEnd(session, "") != 0) bm.SkipWithError("the viewer failed");
    const auto& frames = backend.framesBeforeDelivery;
    moveBytes = largestMove = 0;
    for (std::size_t i = 1 + hold.lead.size(); i < frames.size(); ++i) {
      moveBytes += frames[i];
      largestMove = std::max(largestMove, frames[i]);
    }
  }
  bm.counters["per_move"] = benchmark::Counter(static_cast<double>(hold.moves),
                                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  bm.counters["bytes_per_move"] = static_cast<double>(moveBytes) / hold.moves;
  bm.counters["max_bytes_per_move"] = static_cast<double>(largestMove);
}
BENCHMARK_CAPTURE(HoldKey, Down, "Down")->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoldKey, Up, "Up")->ArgName("width")->Arg(NarrowWidth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HoldKey, PgDn, "PgDn")->ArgName("width")->Arg(NarrowWidth)->Arg(WideWidth)->Unit(benchmark::kMillisecond);

// A burst of Down keys that arrive together (a paste, a slow link), after the first page: the
// bytes of the one frame that shows its end state, against the same keys typed one at a time.
void BurstOfDowns(benchmark::State& bm) {
  constexpr int Downs = 150;
  const std::string& path = DocumentPath(static_cast<int>(bm.range(0)));
  const std::vector<KeyWord> downs(Downs, keys::Down);
  std::size_t burstBytes = 0, oneAtATimeBytes = 0;
  for (auto _ : bm) {
    FrameBackend burst(path, Deliveries{downs, {keys::Esc}});
    Session session(burst.AsPorts(), ScreenModel(Rows, Cols, false));
    if (RunToEnd(session, "") != 0) bm.SkipWithError("the viewer failed");
    burstBytes = burst.framesBeforeDelivery.at(1);

    FrameBackend typed(path, OneAtATime(testing::Then(downs, {keys::Esc})));
    Session typedSession(typed.AsPorts(), ScreenModel(Rows, Cols, false));
    if (RunToEnd(typedSession, "") != 0) bm.SkipWithError("the viewer failed");
    const auto& frames = typed.framesBeforeDelivery;
    oneAtATimeBytes = 0;
    for (std::size_t i = 1; i <= Downs; ++i) oneAtATimeBytes += frames.at(i);
  }
  bm.counters["burst_bytes"] = static_cast<double>(burstBytes);
  bm.counters["one_at_a_time_bytes"] = static_cast<double>(oneAtATimeBytes);
}
BENCHMARK(BurstOfDowns)->ArgName("width")->Arg(NarrowWidth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace selfdoc::bench

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::string_view(argv[1]) == "--write-text") {
    const int lineCount = argc == 5 ? std::stoi(argv[4]) : selfdoc::bench::BenchLineCount;
    return selfdoc::bench::WriteBenchText(argv[2], std::stoi(argv[3]), lineCount) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
