#include "windows/text_output.hpp"

#include "windows/windows_api.hpp"
#include <winspool.h>

#include <algorithm>

#include "text/cp437.hpp"
#include "text/device_name.hpp"
#include "text/print_sink.hpp"
#include "windows/runtime_error.hpp"

namespace selfdoc {
namespace {

constexpr DWORD MaxWriteSize = 1u << 30;

// True for a console, also one opened for writing only ("CON"), where GetConsoleMode fails: only a
// console takes an empty WriteConsoleW.
bool IsConsole(HANDLE handle) {
  DWORD written;
  return ::WriteConsoleW(handle, L"", 0, &written, nullptr) != 0;
}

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
      : PrintSink(KindOf(handle), true), handle_(handle), context_(context) {}

  bool WriteThrough(std::span<const uint8_t> bytes) override {
    if (IsTerminal()) {
      context_.writeOnScreen(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      return true;
    }
    if (!WriteAll(handle_, bytes.data(), bytes.size())) RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
    return true;
  }

  HANDLE handle_;

 private:
  const OutputContext context_;
};

// A named file or device, created or truncated; closed at the end.
class FileOutput final : public HandleOutput {
 public:
  FileOutput(HANDLE handle, const OutputContext& context) : HandleOutput(handle, context) {}
  ~FileOutput() override {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

  void Close() override {
    PassOnHeld();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) RaiseRuntimeError(RuntimeErrorNumber(::GetLastError()));
  }
};

// The process's standard output, which stays open.
class StandardOutput final : public HandleOutput {
 public:
  explicit StandardOutput(const OutputContext& context) : HandleOutput(::GetStdHandle(STD_OUTPUT_HANDLE), context) {}

  void Close() override { PassOnHeld(); }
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

// The system's name for a name typed in code page 437: bytes 0x80 and above as their glyphs.
std::wstring SystemName(std::string_view name) {
  std::wstring converted;
  for (const char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    converted += static_cast<wchar_t>(byte >= 0x80 ? GlyphCodePoint(byte) : byte);
  }
  return converted;
}

Owned<ByteSink> OpenFile(std::string_view name, const OutputContext& context) {
  const std::wstring path = SystemName(name);
  if (path.find(L'\0') != std::wstring::npos) return nullptr;
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return MakeOwned<FileOutput>(handle, context);
}

}  // namespace

Owned<ByteSink> OpenTextOutput(std::string_view name, const OutputContext& context) {
  name = name.substr(0, MaxDeviceNameLength);
  if (name.empty()) return MakeOwned<StandardOutput>(context);
  if (IsPrinterName(name)) return PrinterOutput::Start(context);
  return OpenFile(name, context);
}

}  // namespace selfdoc
