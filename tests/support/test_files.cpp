#include "support/test_files.h"

#include <QFile>

#include <gtest/gtest.h>

namespace shatterwick::testing_support {

void write_bytes(QString const& path, std::string const& bytes)
{
    QFile file(path);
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

} // namespace shatterwick::testing_support
