/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged on each platform, and
 * supplies the platform's expected line ends, a prepared folder and an undecodable byte.
 */
#include "support/test_files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace shatterwick::testing_support {

void write_bytes(QString const& path, std::string const& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this function: the test is marked as failed, but its caller runs
    // on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string read_bytes(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

std::string as_saved(std::string_view text)
{
#if defined(_WIN32)
    std::string saved;
    // "a\nb" becomes "a\r\nb". A CR already in the text is kept, so "\r\n" would come out as
    // "\r\r\n".
    for (char c : text)
        saved += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return saved;
#else
    return std::string(text);
#endif
}

QString scene_folder(QString const& name)
{
    QString const scenes = qEnvironmentVariable("SHATTERWICK_SCENES");
    return scenes.isEmpty() ? QString() : scenes + "/" + name;
}

std::string undecodable_byte()
{
#if defined(_WIN32)
    return "\x81";
#else
    return "\xFF";
#endif
}

} // namespace shatterwick::testing_support
