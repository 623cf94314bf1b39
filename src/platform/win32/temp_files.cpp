#include "platform/win32/temp_files.h"

#include <mutex>
#include <set>
#include <string_view>

#include "platform/temp_names.h"
#include "platform/win32/native.h"

namespace ledgerix::platform::win32 {

namespace {

// True when no process of that id runs any more. OpenProcess refuses an id that names no
// process with ERROR_INVALID_PARAMETER; a process that has ended but whose object another handle
// still keeps is signalled. Any other refusal (access denied) counts as alive.
bool ProcessGone(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

}  // namespace

std::wstring TempPath(const std::wstring& directory) {
  const std::string name = NextTempName(::GetCurrentProcessId());
  return directory + std::wstring(name.begin(), name.end());  // the name is ASCII
}

void RemoveLeftoversOnce(const std::wstring& directory) {
  static std::mutex mutex;
  static std::set<std::wstring> done;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(directory).second) return;
  }
  std::wstring pattern = directory;
  pattern.append(kTempNamePrefix.begin(), kTempNamePrefix.end());
  pattern.push_back(L'*');
  pattern.append(kTempNameSuffix.begin(), kTempNameSuffix.end());
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = ::GetCurrentProcessId();
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const DWORD owner = TempNameOwner(std::wstring_view(data.cFileName));
    if (owner == 0 || owner == self || !ProcessGone(owner)) continue;
    ::DeleteFileW((directory + data.cFileName).c_str());
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
}

}  // namespace ledgerix::platform::win32
