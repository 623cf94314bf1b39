#include "testing/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "testing/temp_dir.h"

extern char** environ;

namespace ledgerix::testing_support {

StartedProgram StartProgram(const std::filesystem::path& program,
                            const std::vector<std::string>& args,
                            const std::filesystem::path& workingDirectory) {
  static std::atomic<unsigned> started{0};
  StartedProgram result;
  result.errorFile = workingDirectory / (".stderr-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(started.fetch_add(1)));
  std::vector<std::string> argvStore{program.string()};
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child starts in the parent's working directory, so switch around the spawn.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(workingDirectory);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, result.errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argvStore[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::current_path(previous);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
  result.pid = pid;
  return result;
}

RunResult WaitProgram(const StartedProgram& started) {
  int status = 0;
  ::waitpid(started.pid, &status, 0);
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.standardError = ReadFile(started.errorFile);
  std::filesystem::remove(started.errorFile);
  return result;
}

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDirectory) {
  return WaitProgram(StartProgram(program, args, workingDirectory));
}

std::filesystem::path InstallConverter(const std::filesystem::path& directory) {
  const std::filesystem::path copy = directory / "ledgerix";
  std::filesystem::copy_file(LEDGERIX_BINARY, copy,
                             std::filesystem::copy_options::overwrite_existing);
  return copy;
}

}  // namespace ledgerix::testing_support
