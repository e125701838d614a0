#include "windows/text_output.hpp"

#include "windows/windows_api.hpp"
#include <winspool.h>

#include <algorithm>
#include <optional>

#include "base/device_name.hpp"
#include "base/print_sink.hpp"
#include "windows/file_identity.hpp"
#include "windows/runtime_error.hpp"
#include "windows/wide_text.hpp"

namespace selfdoc {
namespace {

constexpr DWORD MaxWriteSize = 1u << 30;

// Writes all of `bytes` to a file or device; false with the system's error when that fails. A
// write that takes fewer bytes than it was given is a full disk.
bool WriteAll(HANDLE handle, const uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, MaxWriteSize));
    if (!::WriteFile(handle, bytes, chunk, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

PrintSink::Kind KindOf(HANDLE handle) {
  if (IsConsole(handle)) return PrintSink::Kind::Terminal;
  return ::GetFileType(handle) == FILE_TYPE_CHAR ? PrintSink::Kind::Device : PrintSink::Kind::File;
}

// Printing to a file, a device or the console; a failed write raises the run-time error. Glyphs
// for the console go on the user's own screen buffer, whichever console handle was opened.
class HandleOutput : public PrintSink {
 protected:
  HandleOutput(HANDLE handle, const OutputContext& context)
      : PrintSink(KindOf(handle), true, context.encoding), handle_(handle), context_(context) {}

  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (IsTerminal()) {
      context_.writeOnScreen(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      return true;
    }
    if (!WriteAll(handle_, bytes.data(), bytes.size())) RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
    return true;
  }

  HANDLE handle_;
  const OutputContext context_;
};

// A named file or device, created or truncated, opened for overlapped writes; closed at the end.
// A write to anything but a disk file (a pipe, a device) may not end for long: while it has not,
// the user may stop the print, and the write is cancelled.
class FileOutput final : public HandleOutput {
 public:
  FileOutput(HANDLE handle, const OutputContext& context)
      : HandleOutput(handle, context),
        done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        mayWait_(context.waitForWrite && ::GetFileType(handle) != FILE_TYPE_DISK) {}
  ~FileOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    if (done_ != nullptr) ::CloseHandle(done_);
  }

  // A print the user stopped reports nothing.
  void Close() override {
    PassOnHeld();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle) && !Stopped()) RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
  }

 protected:
  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (IsTerminal()) return HandleOutput::WriteThrough(bytes);
    while (!bytes.empty()) {
      const std::optional<DWORD> written = WriteOnce(bytes);
      if (!written) return false;
      bytes = bytes.subspan(*written);
    }
    return true;
  }

 private:
  // One overlapped write at the file's end so far; the bytes it took, or nothing when the user
  // stopped it. A write that takes nothing is a full disk.
  std::optional<DWORD> WriteOnce(std::span<const uint8_t> bytes) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset_);
    overlapped.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    overlapped.hEvent = done_;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MaxWriteSize));
    DWORD written = 0;
    if (!::WriteFile(handle_, bytes.data(), chunk, nullptr, &overlapped)) {
      if (::GetLastError() != ERROR_IO_PENDING) RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
      if (mayWait_ && !context_.waitForWrite(done_)) {
        ::CancelIoEx(handle_, &overlapped);
        ::GetOverlappedResult(handle_, &overlapped, &written, TRUE);
        return std::nullopt;
      }
    }
    if (!::GetOverlappedResult(handle_, &overlapped, &written, TRUE)) {
      RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
    }
    if (written == 0) RaiseRuntimeError(errors::DiskFull);
    offset_ += written;
    return written;
  }

  HANDLE done_;
  const bool mayWait_;
  uint64_t offset_ = 0;
};

// The process's standard output, which stays open.
class StandardOutput final : public HandleOutput {
 public:
  explicit StandardOutput(const OutputContext& context) : HandleOutput(::GetStdHandle(STD_OUTPUT_HANDLE), context) {}

  void Close() override { PassOnHeld(); }
};

// The standard output as the document's text goes to it where there is no console: the bytes as
// they are given, held as a file's are. A reader that goes away ends the text quietly.
class DocumentTextOutput final : public PrintSink {
 public:
  DocumentTextOutput() : PrintSink(Kind::File, true, TextEncoding::Utf8) {}

  void Close() override { PassOnHeld(); }

 protected:
  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (WriteAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size())) return true;
    const DWORD error = ::GetLastError();
    // A pipe whose reader has closed it, as Windows and wine each report it.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return false;
    RaiseRuntimeError(RuntimeErrorNumber(error));
  }
};

// The default printer, through the spooler: one print job of RAW data, so that the bytes reach the
// printer as they are. A failed write or a job that cannot be finished is a device write fault
// unless the system names a finer device error.
class PrinterOutput final : public ByteSink {
 public:
  // Starts the job; null when there is no default printer or it cannot be opened.
  static Owned<PrinterOutput> Start(const OutputContext& context) {
    DWORD length = 0;
    ::GetDefaultPrinterW(nullptr, &length);
    if (length == 0) return nullptr;
    std::wstring printerName(length, L'\0');
    if (!::GetDefaultPrinterW(printerName.data(), &length)) return nullptr;
    HANDLE printer = nullptr;
    if (!::OpenPrinterW(printerName.data(), &printer, nullptr)) return nullptr;
    std::wstring jobName = context.jobName;
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document{jobName.data(), nullptr, dataType};
    if (::StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0) {
      ::ClosePrinter(printer);
      return nullptr;
    }
    ::StartPagePrinter(printer);
    return Owned<PrinterOutput>(new PrinterOutput(printer));
  }

  // A job that was not closed, after a failed write: dropped from the queue.
  ~PrinterOutput() override {
    if (printer_ == nullptr) return;
    ::AbortPrinter(printer_);
    ::ClosePrinter(printer_);
  }

  void Write(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), MaxWriteSize));
      if (!::WritePrinter(printer_, const_cast<uint8_t*>(bytes.data()), chunk, &written) || written == 0) {
        RaiseWriteFault();
      }
      bytes = bytes.subspan(written);
    }
  }

  void Close() override {
    const HANDLE printer = printer_;
    printer_ = nullptr;
    const bool finished = ::EndPagePrinter(printer) && ::EndDocPrinter(printer);
    const DWORD error = ::GetLastError();
    ::ClosePrinter(printer);
    if (!finished) RaiseDeviceError(error);
  }

 private:
  explicit PrinterOutput(HANDLE printer) : printer_(printer) {}

  [[noreturn]] static void RaiseWriteFault() { RaiseDeviceError(::GetLastError()); }

  [[noreturn]] static void RaiseDeviceError(DWORD error) {
    const int number = RuntimeErrorNumber(error);
    RaiseRuntimeError(number >= errors::DeviceBase ? number : errors::WriteFault);
  }

  HANDLE printer_;
};

// True when `handle` is the viewer's own file.
bool IsProgramFile(HANDLE handle, const OutputContext& context) {
  const std::optional<FileIdentity> identity = IdentityOf(handle);
  return identity && context.programFile && IsSameFile(*identity, *context.programFile);
}

// A disk file is emptied only once it is known not to be the viewer's own.
Owned<ByteSink> OpenFile(std::string_view name, const OutputContext& context) {
  const std::wstring path = WideFromUtf8(name);
  if (path.find(L'\0') != std::wstring::npos) return nullptr;  // no file is named so
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  FILE_END_OF_FILE_INFO empty{};
  if (IsProgramFile(handle, context) ||
      (::GetFileType(handle) == FILE_TYPE_DISK &&
       !::SetFileInformationByHandle(handle, FileEndOfFileInfo, &empty, sizeof empty))) {
    ::CloseHandle(handle);
    return nullptr;
  }
  return MakeOwned<FileOutput>(handle, context);
}

}  // namespace

bool IsConsole(HANDLE handle) {
  DWORD written;
  return ::WriteConsoleW(handle, L"", 0, &written, nullptr) != 0;
}

Owned<ByteSink> OpenDocumentTextOutput() { return MakeOwned<DocumentTextOutput>(); }

void WriteStandardStream(DWORD stream, std::string_view bytes) {
  WriteAll(::GetStdHandle(stream), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context) {
  if (name.empty()) {
    if (IsProgramFile(::GetStdHandle(STD_OUTPUT_HANDLE), context)) return nullptr;
    return MakeOwned<StandardOutput>(context);
  }
  if (IsPrinterName(name)) return PrinterOutput::Start(context);
  return OpenFile(name, context);
}

}  // namespace selfdoc
