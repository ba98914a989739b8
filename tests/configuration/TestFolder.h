#pragma once

#include "configuration/Camera.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lumvik::test {

using namespace Qt::StringLiterals;

/// A temporary folder for one test, with helpers to prepare and inspect its files.
class TestFolder {
  public:
    TestFolder() { EXPECT_TRUE(m_folder.isValid()); }

    [[nodiscard]] QString path() const { return m_folder.path(); }
    [[nodiscard]] QString path(const QString &name) const { return m_folder.filePath(name); }

    /// Returns all names in the folder, including hidden ones.
    [[nodiscard]] QStringList names() const { return namesIn(path()); }
    [[nodiscard]] static QStringList namesIn(const QString &folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    }

  private:
    QTemporaryDir m_folder;
};

inline QByteArray bytesOf(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return file.readAll();
}

inline void putBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// Returns the permission bits of a file, or -1 if it does not exist. Links are followed.
inline int modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0
               ? static_cast<int>(status.st_mode & 07777)
               : -1;
}

inline void setMode(const QString &path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

/// Sets the umask of the process for the duration of a scope.
class FileCreationMask {
  public:
    explicit FileCreationMask(mode_t mask) : m_previous(::umask(mask)) {}
    FileCreationMask(const FileCreationMask &) = delete;
    FileCreationMask &operator=(const FileCreationMask &) = delete;
    ~FileCreationMask() { ::umask(m_previous); }

  private:
    mode_t m_previous;
};

inline CameraList twoCameras() {
    return {{u"Front door"_s, u"rtsp://user:secret@camera.example/front"_s},
            {u"Yard"_s, u"rtsp://camera.example/yard"_s}};
}

/// Returns a list of `count` cameras. Lists with different labels have no camera in common.
inline CameraList manyCameras(int count, const QString &label = u"Camera"_s) {
    CameraList cameras;
    for (int number = 0; number < count; ++number)
        cameras.append({u"%1 %2"_s.arg(label).arg(number),
                        u"rtsp://user:secret@%1.example:554/%2"_s.arg(label).arg(number)});
    return cameras;
}

} // namespace lumvik::test
