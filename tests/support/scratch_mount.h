#pragma once

// A small tmpfs mounted for one test, so that "cannot write" cases fail for real even for root:
// a full disk, a read-only file system. Needs the right to mount; tests skip where it is missing.

#include <QString>

namespace shatterwick::testing_support {

class ScratchMount {
public:
    enum class Names { exact, ignore_case };
    // Mounts a tmpfs of `size_bytes` on `folder`, whose names are looked up without regard to case
    // if asked (the kernel needs Unicode support built in); check mounted() before use.
    ScratchMount(QString folder, long size_bytes, Names names = Names::exact);
    ~ScratchMount();
    ScratchMount(ScratchMount const&) = delete;
    ScratchMount& operator=(ScratchMount const&) = delete;

    bool mounted() const { return is_mounted; }
    // Makes the mounted file system read-only; false if the kernel refused.
    bool make_read_only();

private:
    QString folder;
    bool is_mounted { false };
};

// Sets or clears the immutable attribute, which stops even root from changing or replacing a
// file; false where the file system does not support it.
bool set_immutable(QString const& path, bool immutable);

} // namespace shatterwick::testing_support
