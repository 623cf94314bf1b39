/*
 * Starts programs with their output caught in files and waits for them, with or without a time
 * limit; on top of that it runs a converter copied into a temporary directory and changes
 * environment variables for a scope. A StartedProgram must be passed once to WaitProgram,
 * KillProgram or WaitProgramWithin: each of them releases the process and ends in Collect, which
 * reads the capture files and deletes them. StartProgram and the waiting functions exist once for
 * Windows and once for POSIX, while the rest is built on either.
 */
#include "testing/run.h"

#ifdef _WIN32
#include "platform/win32/native.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/unicode.h"
#include "testing/log_lines.h"
#include "testing/temp_dir.h"

#ifndef _WIN32
// POSIX leaves the declaration of environ to the program that uses it.
extern char** environ;
#endif

namespace ledgerix::testing_support {

namespace {

// A file of its own for each started program's standard output and error.
void NameCaptureFiles(StartedProgram& program, const std::filesystem::path& workingDirectory) {
  program.outputFile = workingDirectory / UniqueName(".stdout-");
  program.errorFile = workingDirectory / UniqueName(".stderr-");
}

// Called once the program has ended, when its output is complete. The files are removed, so there
// is nothing left to collect a second time.
RunResult Collect(const StartedProgram& started, int exitCode) {
  RunResult result;
  result.exitCode = exitCode;
  result.standardOutput = ReadFile(started.outputFile);
  result.standardError = ReadFile(started.errorFile);
  std::filesystem::remove(started.outputFile);
  std::filesystem::remove(started.errorFile);
  return result;
}

#ifdef _WIN32
// One argument quoted so that the child's CommandLineToArgvW gives it back unchanged.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  // Backslashes are held back until the next character shows what they mean: one before a letter
  // stays one, one before a quote becomes three.
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring Wide(const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  // wchar_t has 16 bits on Windows, so the UTF-16 units are taken over one for one.
  return std::wstring(text.begin(), text.end());
}
#endif

}  // namespace

#ifdef _WIN32

StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory) {
  StartedProgram result;
  NameCaptureFiles(result, workingDirectory);
  std::wstring commandLine = Quoted(program.wstring());
  for (const std::string& a : args) commandLine += L" " + Quoted(Wide(a));

  // The child can use the three handles only if they are inheritable, which the TRUE here and the
  // one passed to CreateProcessW provide together.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto capture = [&inherit](const std::filesystem::path& file) {
    return ::CreateFileW(file.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  const HANDLE out = capture(result.outputFile);
  const HANDLE err = capture(result.errorFile);
  const HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE || in == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot redirect the standard handles");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring directory = workingDirectory.wstring();
  // Wine now and then fails to start a process while it is busy starting others (the suite
  // runs two tests at once); a few tries a moment apart tell that from a program that cannot
  // start at all.
  BOOL started = FALSE;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant one.
    started = ::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr,
                               TRUE, 0, nullptr, directory.c_str(), &startup, &process);
    // Kept at once, since the calls that follow may change the last error.
    if (!started) error = ::GetLastError();
  }
  ::CloseHandle(out);
  ::CloseHandle(err);
  ::CloseHandle(in);
  // Checked only after the three handles are closed, so that a failed start does not leave them
  // open.
  if (!started) {
    throw std::runtime_error("cannot start " + program.string() + " (error " +
                             std::to_string(error) + ")");
  }
  ::CloseHandle(process.hThread);
  // The process handle stays open with the result; WaitProgram closes it.
  result.process = reinterpret_cast<std::intptr_t>(process.hProcess);
  return result;
}

RunResult WaitProgram(const StartedProgram& started) {
  const HANDLE process = reinterpret_cast<HANDLE>(started.process);
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  ::CloseHandle(process);
  return Collect(started, static_cast<int>(code));
}

RunResult KillProgram(const StartedProgram& started, std::chrono::milliseconds after) {
  const HANDLE process = reinterpret_cast<HANDLE>(started.process);
  // A program that ends within `after` keeps its own exit code; one still running is ended with
  // code 1.
  if (::WaitForSingleObject(process, static_cast<DWORD>(after.count())) == WAIT_TIMEOUT)
    ::TerminateProcess(process, 1);
  return WaitProgram(started);
}

RunResult WaitProgramWithin(const StartedProgram& started, std::chrono::milliseconds limit) {
  const HANDLE process = reinterpret_cast<HANDLE>(started.process);
  const bool late =
      ::WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_TIMEOUT;
  if (late) ::TerminateProcess(process, 1);
  // TerminateProcess does not wait for the end, so WaitProgram does, and it also closes the handle
  // and collects the output.
  RunResult result = WaitProgram(started);
  result.timedOut = late;
  return result;
}

#else

StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory) {
  StartedProgram result;
  NameCaptureFiles(result, workingDirectory);
  std::vector<std::string> argvStore{program.string()};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argvStore, which must not change from here until the spawn. The null
  // after them marks the end of the list.
  for (std::string& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child starts in the parent's working directory, so switch around the spawn.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(workingDirectory);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, result.outputFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, result.errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A program that reads its input meets the end of file at once instead of waiting for a
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so `program` must be a path. Passing environ hands on the
  // variables an EnvironmentScope has set.
  const int rc = ::posix_spawn(&pid, argvStore[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Put back before the result is checked, so that the throw below leaves the caller in its own
  // directory.
  std::filesystem::current_path(previous);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
  result.process = pid;
  return result;
}

RunResult WaitProgram(const StartedProgram& started) {
  int status = 0;
  ::waitpid(static_cast<pid_t>(started.process), &status, 0);
  // A program ended by a signal has no exit code and gets 128 plus the signal's number, as in a
  // shell: SIGKILL (9) gives 137.
  return Collect(started, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

RunResult KillProgram(const StartedProgram& started, std::chrono::milliseconds after) {
  // Sleeps the full time even if the program ends sooner; such a program keeps its own exit code,
  // as the signal no longer affects it.
  std::this_thread::sleep_for(after);
  // A program that has ended is not reaped yet, so its id is still its own.
  ::kill(static_cast<pid_t>(started.process), SIGKILL);
  return WaitProgram(started);
}

RunResult WaitProgramWithin(const StartedProgram& started, std::chrono::milliseconds limit) {
  const auto pid = static_cast<pid_t>(started.process);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // With WNOHANG waitpid returns 0 while the program runs. Any other result ends the loop, and a
  // program that has ended is reaped by that same call.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      // Not reaped yet on this path, so WaitProgram can still wait for it.
      RunResult result = WaitProgram(started);
      result.timedOut = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The loop has already reaped the program, so its status goes straight to Collect; WaitProgram
  // would find no child to wait for.
  return Collect(started, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

#endif

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory) {
  return WaitProgram(StartProgram(program, args, workingDirectory));
}

std::filesystem::path FindOnPath(const std::string& name) {
#ifdef _WIN32
  constexpr char kListSeparator = ';';
  const std::string file = name + ".exe";
#else
  constexpr char kListSeparator = ':';
  const std::string& file = name;
#endif
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    // Without a further separator find gives npos, and the rest is the last directory. "a:b" is
    // cut at 1 and leaves "b", which is then taken whole; the min below keeps the cut within the
    // text.
    const std::size_t end = std::min(rest.find(kListSeparator), rest.size());
    const std::string_view directory = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // An empty entry, which a POSIX shell reads as the current directory, is passed over.
    if (directory.empty()) continue;
    std::error_code error;
    const std::filesystem::path candidate = std::filesystem::path(directory) / file;
    // With the error code a directory that is missing or cannot be read counts as no match instead
    // of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

// Runs a program that ends at once and returns its id. The id is read before WaitProgram, which on
// Windows closes the handle that GetProcessId needs.
unsigned long EndedProcessId() {
  const std::filesystem::path directory = std::filesystem::temp_directory_path();
#ifdef _WIN32
  const char* shell = std::getenv("ComSpec");
  const StartedProgram started =
      StartProgram(shell ? shell : "C:\\Windows\\System32\\cmd.exe", {"/c", "exit"}, directory);
  const unsigned long id = ::GetProcessId(reinterpret_cast<HANDLE>(started.process));
#else
  const StartedProgram started = StartProgram("/bin/true", {}, directory);
  const auto id = static_cast<unsigned long>(started.process);
#endif
  WaitProgram(started);
  return id;
}

std::filesystem::path InstallConverter(const std::filesystem::path& directory) {
  const std::filesystem::path binary = LEDGERIX_BINARY;
  const std::filesystem::path copy = directory / binary.filename();
  // An earlier copy in the same directory is replaced; without this option copy_file would report
  // an error.
  std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// exe_ is built from dir_, so dir_ must be declared before exe_ in the class. An empty
// `binDirectory` puts the converter into the run's directory itself.
ConverterRun::ConverterRun(const std::string& binDirectory)
    : exe_(InstallConverter(binDirectory.empty() ? dir_.path() : dir_.MakeDir(binDirectory))) {}

RunResult ConverterRun::Run(const std::vector<std::string>& args) const {
  // The working directory is the run's directory, even when the converter lies in a folder below
  // it.
  return RunProgram(exe_, args, dir_.path());
}

StartedProgram ConverterRun::Start(const std::vector<std::string>& args) const {
  return StartProgram(exe_, args, dir_.path());
}

std::string ConverterRun::Ledger() const {
  // The separator at the end matters for Closing, which expects this very text in the log after
  // "Katalog: ".
  return (dir_.path() / "ledger").string() + Separator();
}

std::string ConverterRun::Out() const {
  return (dir_.path() / "out").string() + Separator();
}

std::filesystem::path ConverterRun::LogFile() const {
  // Beside the converter, while Summary is under the working directory. With the converter in a
  // folder "bin" they are bin/logs/LEDGERIX.log and logs/LEDGERIX.ERR.
  return exe_.parent_path() / "logs" / "LEDGERIX.log";
}

std::filesystem::path ConverterRun::Summary() const {
  return dir_.path() / "logs" / "LEDGERIX.ERR";
}

std::string ConverterRun::CompareRunEntries(const std::vector<std::string>& entries) const {
  // Fits only a log of one run, since a single header and a single start entry are expected before
  // `entries`.
  return CompareSingleRun(ReadFile(LogFile()), entries);
}

std::vector<std::string> ConverterRun::Closing(const std::string& file) const {
  return ClosingEntry(file, Ledger());
}

namespace {

// A null `value` removes the variable.
void SetVariable(const std::string& name, const std::string* value) {
#ifdef _WIN32
  // Changes the C runtime's copy and the process's own, which started programs inherit; an
  // empty value removes the variable.
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

}  // namespace

EnvironmentScope::EnvironmentScope(const std::string& name, const std::string& value)
    : name_(name) {
  if (const char* old = std::getenv(name.c_str())) {
    // Tells a variable that was set but empty from one that was not set, which the destructor has
    // to remove again.
    had_ = true;
    // Copied before the change, as the text getenv points to may not outlive it.
    previous_ = old;
  }
  SetVariable(name_, &value);
}

EnvironmentScope::~EnvironmentScope() {
  // Scopes for the same name have to end in reverse order, as nested blocks do, for the first
  // value to come back.
  SetVariable(name_, had_ ? &previous_ : nullptr);
}

}  // namespace ledgerix::testing_support
