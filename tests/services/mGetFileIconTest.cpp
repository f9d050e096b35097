/*
 * Checks the file queries a shortcut list needs: the find data of a path or wildcard, the date
 * text, the display name and the icon picture. The fixture gives each test its own TestEnv, puts a
 * DesktopShell in the Shell slot and makes German the default locale, which the expected dates
 * rely on. Each query is also asked about a missing file, which must give an empty result.
 */
#include "services/mGetFileIcon.h"
#include "platform/desktop/Shell.h"
#include "platform/system/ProcessInstance.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString &path, const QByteArray &data, const QDateTime &modified = QDateTime())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    // Flushed before the time is set; data written out later would move the modification time to
    // now.
    f.flush();
    if (modified.isValid()) {
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}

struct FileInfoTest : ::testing::Test {
    FileInfoTest() : locale(QLocale()), scoped(std::make_unique<DesktopShell>())
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The default locale belongs to the whole process, so later tests would otherwise see German
    // formats.
    ~FileInfoTest() override { QLocale::setDefault(locale); }
    TestEnv env;
    QLocale locale;
    ScopedInstance<Shell> scoped;
};

} // namespace

TEST_F(FileInfoTest, FindFileDataOfAFileAWildcardAndNothing)
{
    writeFile(env.path("b.lnk"), "12345");
    writeFile(env.path("a.lnk"), "1");
    const FileFindData d = FindFileData(env.path("b.lnk"));
    EXPECT_EQ(d.fileName, "b.lnk");
    EXPECT_EQ(d.size, 5);
    EXPECT_TRUE(d.attributes & FileFindData::Archive);
    EXPECT_FALSE(d.attributes & FileFindData::Directory);
    EXPECT_TRUE(d.lastWriteTime.isValid());
    EXPECT_EQ(d.lastWriteTime.timeSpec(), Qt::UTC);

    // Two files match; a.lnk is expected although b.lnk was written first.
    EXPECT_EQ(FindFileData(env.path("*.lnk")).fileName, "a.lnk");
    EXPECT_TRUE(FindFileData(env.root()).attributes & FileFindData::Directory);

    const FileFindData none = FindFileData(env.path("*.none"));
    EXPECT_EQ(none.fileName, "");
    // A size of -1 sets "not found" apart from an empty file, whose size is 0.
    EXPECT_EQ(none.size, -1);
    EXPECT_FALSE(none.lastWriteTime.isValid());
    EXPECT_EQ(FindFileData(env.path("missing")).fileName, "");
}

TEST_F(FileInfoTest, DateTextInUtcWithoutTheTimeAtMidnight)
{
    writeFile(env.path("noon"), "x", QDateTime(QDate(2003, 7, 4), QTime(12, 30, 15), Qt::UTC));
    writeFile(env.path("midnight"), "x", QDateTime(QDate(2003, 7, 4), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(GetFileDateText(env.path("noon")), "04.07.03 12:30:15");
    EXPECT_EQ(GetFileDateText(env.path("midnight")), "04.07.03");
    EXPECT_EQ(GetFileDateText(env.path("missing")), "");
}

TEST_F(FileInfoTest, DisplayNamesAndIcons)
{
    writeFile(env.path("Mail.desktop"),
              "[Desktop Entry]\nType=Application\nName=Mail\nName[de]=Post\nExec=m\n");
    writeFile(env.path("notes.txt"), "x");
    // The expected name depends on the system's language; the German default set by the fixture
    // does not decide it.
    EXPECT_EQ(GetFileDisplayName(env.path("Mail.desktop")),
              QLocale::system().language() == QLocale::German ? "Post" : "Mail");
    EXPECT_EQ(GetFileDisplayName(env.path("notes.txt")), "notes.txt");
    EXPECT_EQ(GetFileDisplayName(env.path("missing")), "");

    struct Case {
        // Only 2 asks for the large icon; 0 and 3 fall back to the small one, like 1.
        int32_t size, pixels;
    } cases[] = {{1, 16}, {2, 32}, {0, 16}, {3, 16}};
    for (const Case &c : cases) {
        const Picture p = GetFileIconPicture(env.path("notes.txt"), c.size);
        ASSERT_FALSE(p.isEmpty()) << c.size;
        EXPECT_EQ(p.Type(), Picture::TypeIcon);
        // An icon may be smaller than asked for but must exceed half of it: 17 to 32 pixels for
        // the large one, 9 to 16 for the small.
        EXPECT_LE(p.Width(), c.pixels) << c.size;
        EXPECT_GT(p.Width(), c.pixels / 2) << c.size;
    }
    EXPECT_TRUE(GetFileIconPicture(env.path("missing"), 2).isEmpty());
    EXPECT_TRUE(IconHandleToPicture(QIcon()).isEmpty());
}
