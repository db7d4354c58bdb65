#include "group_file/folder_entry_posix.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace shatterwick {

namespace {

constexpr int longest_chain = 128;

// Opens the folder `path` names from the folder `at` (AT_FDCWD for the working folder), for
// reading where this user may, else only as a place to name files from; -1 if it is no folder.
int open_folder(int at, std::string const& path)
{
    int descriptor = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return descriptor;
}

// `path` cut at its last "/": the folder part ("/" for the root, "." for none) and the last name.
std::pair<std::string, std::string> split_at_last_slash(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1) };
}

bool names_a_folder_only(std::string const& name)
{
    return name.empty() || name == "." || name == "..";
}

// The target of the link `name` in `folder`, as its bytes stand; empty if `name` is no link (a
// link's target is never empty: the kernel makes no such link).
std::string link_target(int folder, std::string const& name)
{
    std::string target(PATH_MAX, '\0');
    ssize_t const size = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(size));
    return target;
}

} // namespace

FolderEntry::FolderEntry(std::string const& path)
{
    auto [folder_path, name] = split_at_last_slash(path);
    if (names_a_folder_only(name))
        return;
    folder = open_folder(AT_FDCWD, folder_path);
    if (folder < 0)
        return;
    for (int depth = 0; folder >= 0; ++depth) {
        std::string const target = link_target(folder, name);
        if (target.empty())
            break; // The end of the chain: no link, or nothing at the name yet.
        auto [next_folder_path, next_name] = split_at_last_slash(target);
        // A loop, or a chain longer than anyone makes, ends nowhere.
        int const next_folder
            = depth == longest_chain || names_a_folder_only(next_name) ? -1 : open_folder(folder, next_folder_path);
        ::close(folder);
        folder = next_folder;
        name = std::move(next_name);
    }
    entry = std::move(name);
}

FolderEntry::~FolderEntry()
{
    if (folder >= 0)
        ::close(folder);
}

bool FolderEntry::sync_folder() const
{
    return folder >= 0 && ::fsync(folder) == 0;
}

} // namespace shatterwick
