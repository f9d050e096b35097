/*
 * Exercises Resources, which loads a resource library file and hands out its numbered texts and
 * its pictures, together with the language helpers built on those texts. The fixture writes a
 * small library with known contents for each test, and further files, broken ones included, are
 * made on the spot. Looking up a text or a library picture while nothing is loaded must give an
 * empty result rather than an error. The later tests need no fixture: they cover system pictures,
 * pictures made from a pixmap, the process-wide instance and the choice of language.
 */
#include "LanguageFixture.h"
#include "TestEnv.h"

#include "platform/system/ProcessInstance.h"
#include "services/ProgramError.h"
#include "services/Resources.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 204 characters with a recognisable tail, so a text cut short anywhere is noticed.
const QString kLong = QString(200, u'x') + "|end";

// Gives each test a fresh folder with a sample library in it; the folder and its files go away
// with the fixture object.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // sample being there.
        ASSERT_TRUE(dir.isValid());
        QImage bitmap(24, 8, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        // Texts 101 to 104 hold line breaks in each form: a backslash and an n as two characters,
        // a bare LF, a CR LF, and a mix of the three.
        sample = buildLibrary(
            dir.path(), "BR_Sample.rcc",
            {{0, "3"},
             {1, "Sample"},
             {12, "Text twelve"},
             {100, kLong},
             {101, "one\\ntwo"},
             {102, "one\ntwo\nthree"},
             {103, "one\r\ntwo"},
             {104, "a\r\nb\nc\\nd"},
             {105, "plain text"}},
            {{"bitmap/100.png", bitmap}, {"icon/Flag.png", icon}, {"cursor/Hand.png", icon}});
        ASSERT_FALSE(sample.isEmpty());
    }

    // f closes, and so flushes, when it goes out of scope, so the caller can open the returned
    // path at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
    QString sample;
};

// Each break comes back as one CR LF. A number without a text, negative or far too large ones
// included, gives an empty string.
TEST_F(ResourcesTest, TextsAndLineBreaks)
{
    Resources r;
    r.Load(sample);
    ASSERT_TRUE(r.isLoaded());
    const struct {
        int32_t id;
        QString expected;
    } cases[] = {
        {0, "3"},
        {1, "Sample"},
        {100, kLong},                 // longer than 79 characters: whole
        {101, "one\r\ntwo"},          // the escape
        {102, "one\r\ntwo\r\nthree"}, // real line feeds
        {103, "one\r\ntwo"},          // a CR LF stays one CR LF
        {104, "a\r\nb\r\nc\r\nd"},    // all three together
        {105, "plain text"},          // neither: unchanged
        {2, ""},                      // no such text
        {-1, ""},
        {70000, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(r.LoadResString(c.id), c.expected) << c.id;
    // The numbers come back in ascending order, with the gaps between them left out.
    EXPECT_EQ(r.textNumbers(), (QList<int32_t>{0, 1, 12, 100, 101, 102, 103, 104, 105}));
}

TEST_F(ResourcesTest, LoadUnloadAndTheRememberedName)
{
    Resources r;
    EXPECT_EQ(r.ResourceFilename(), "");
    EXPECT_FALSE(r.isLoaded());
    EXPECT_EQ(r.LoadResString(1), "");

    r.Load(sample);
    EXPECT_EQ(r.LoadResString(1), "Sample");
    r.Unload();
    EXPECT_FALSE(r.isLoaded());
    // Unload drops the contents but keeps the name; loading an empty name, as further down, clears
    // both.
    EXPECT_EQ(r.ResourceFilename(), sample);
    EXPECT_EQ(r.LoadResString(1), "");
    EXPECT_TRUE(r.textNumbers().isEmpty());
    r.Unload(); // nothing loaded: nothing happens

    r.Load(sample);
    EXPECT_EQ(r.LoadResString(12), "Text twelve");
    r.Load("");
    EXPECT_FALSE(r.isLoaded());
    EXPECT_EQ(r.ResourceFilename(), "");
}

TEST_F(ResourcesTest, UnusableFilesGiveNoLibraryButKeepTheName)
{
    // The indexes below follow the table layout: entries begin at byte 12 and take 12 bytes each,
    // the number first and the text offset 4 bytes in. So 12 + 4 is the offset of the first entry
    // and 12 + 12 the number of the second.
    QByteArray badOffset = encodeTextTable({{1, "abc"}});
    badOffset[12 + 4] = 9; // text offset beyond the end
    QByteArray descending = encodeTextTable({{1, "a"}, {2, "b"}});
    descending[12 + 12] = 0; // second number 0 after 1
    QByteArray hugeCount = encodeTextTable({{1, "a"}});
    hugeCount[9] = 0x7f;
    QByteArray badMagic = encodeTextTable({{1, "a"}});
    badMagic[0] = 'X';

    const QString files[] = {
        dir.filePath("missing.rcc"),
        writeFile("text.rcc", "this is not a resource file"),
        writeFile("empty.rcc", ""),
        buildLibraryFile(dir.path(), "offset.rcc", badOffset),
        buildLibraryFile(dir.path(), "descending.rcc", descending),
        buildLibraryFile(dir.path(), "count.rcc", hugeCount),
        buildLibraryFile(dir.path(), "magic.rcc", badMagic),
        buildLibraryFile(dir.path(), "short.rcc", "BRSTR1"),
        dir.path(), // a folder
    };
    for (const QString &file : files) {
        Resources r;
        // The sample goes in first, so a failed load has to let go of the earlier library instead
        // of leaving its texts readable.
        r.Load(sample);
        r.Load(file);
        EXPECT_FALSE(r.isLoaded()) << file.toStdString();
        EXPECT_EQ(r.ResourceFilename(), file);
        EXPECT_EQ(r.LoadResString(1), "");
    }
}

TEST_F(ResourcesTest, DamagedLibrariesAreNoLibraryAndHarmNothing)
{
    QFile shipped(shippedLibrary("English"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray good = shipped.readAll();
    for (const DamagedLibrary &damaged : damagedCopies(good)) {
        SCOPED_TRACE(damaged.what.toStdString());
        const QString file = writeFile("damaged.rcc", damaged.bytes);
        // Destroyed at the end of each pass, which releases the library before the next damaged
        // copy overwrites the same file name.
        Resources r;
        r.Load(file);
        // Whatever loads must be readable without touching memory outside the file,
        // also by lookups that walk every registered library.
        (void)r.LoadResString(1);
        (void)r.LoadResPicture(100, 0);
        (void)QFile::exists(":/no/such/resource");
        // Other kinds of damage may leave a library that still loads; for those the lookups above
        // are the whole check.
        if (damaged.what.startsWith("truncated") || damaged.what.startsWith("random"))
            EXPECT_FALSE(r.isLoaded());
    }
    // The undamaged bytes, written the same way, do load, so the refusals above come from the
    // damage and not from the copying.
    Resources intact;
    intact.Load(writeFile("intact.rcc", good));
    EXPECT_TRUE(intact.isLoaded());
}

TEST_F(ResourcesTest, SeveralLibrariesSideBySide)
{
    Resources english, german, again;
    english.Load(shippedLibrary("English"));
    german.Load(shippedLibrary("German"));
    // A second object on the same file: when german unloads, again must keep its texts.
    again.Load(shippedLibrary("German"));
    ASSERT_TRUE(english.isLoaded());
    ASSERT_TRUE(german.isLoaded());
    EXPECT_EQ(english.LoadResString(1), "English");
    EXPECT_EQ(german.LoadResString(1), "Deutsch");
    EXPECT_EQ(LanguageNumber(english), 1);
    EXPECT_EQ(LanguageNumber(german), 2);

    german.Unload();
    EXPECT_EQ(german.LoadResString(1), "");
    EXPECT_EQ(again.LoadResString(1), "Deutsch");
    EXPECT_EQ(english.LoadResString(11), "Cancel");
    {
        Resources temporary;
        temporary.Load(shippedLibrary("English"));
    } // released: unloaded
    // The end of temporary must not take the English file away from the object that still uses it.
    EXPECT_EQ(english.LoadResString(11), "Cancel");
    EXPECT_EQ(again.LoadResString(11), "Abbrechen");
}

// The second argument picks the kind: 0 bitmap, 1 icon, 2 cursor. An id is looked up within its
// kind, so bitmap 100 is not found as an icon.
TEST_F(ResourcesTest, PicturesOfTheLibrary)
{
    Resources r;
    r.Load(sample);
    const Picture bitmap = r.LoadResPicture(100, 0);
    EXPECT_EQ(bitmap.Type(), Picture::TypeBitmap);
    EXPECT_EQ(bitmap.Width(), 24);
    EXPECT_EQ(bitmap.Height(), 8);
    EXPECT_TRUE(bitmap.ownsHandle());
    // A 16-bit whole number serves as an id just like a 32-bit one.
    EXPECT_EQ(r.LoadResPicture(QVariant::fromValue<short>(100), 0).Width(), 24);

    const Picture icon = r.LoadResPicture(QStringLiteral("FLAG"), 1); // names ignore case
    EXPECT_EQ(icon.Type(), Picture::TypeIcon);
    EXPECT_EQ(icon.Width(), 16);
    const Picture cursor = r.LoadResPicture(QStringLiteral("hand"), 2);
    EXPECT_EQ(cursor.Type(), Picture::TypeIcon);
    // Cursors report the icon type, so the kind is what tells the two apart.
    EXPECT_EQ(cursor.kind(), Picture::KindCursor);
    EXPECT_FALSE(cursor.cursor().pixmap().isNull());

    EXPECT_TRUE(r.LoadResPicture(101, 0).isEmpty()); // not there
    EXPECT_TRUE(r.LoadResPicture(100, 1).isEmpty()); // not an icon
    EXPECT_TRUE(r.LoadResPicture(100, 3).isEmpty()); // no such kind
    EXPECT_TRUE(r.LoadResPicture(QString(), 0).isEmpty());
    r.Unload();
    EXPECT_TRUE(r.LoadResPicture(100, 0).isEmpty());
}

TEST_F(ResourcesTest, PictureIdsOfAWrongKindRaiseError3)
{
    Resources r;
    r.Load(sample);
    // None of these counts as a whole number or a name, although 2.0 and true could be converted
    // to one: the type of the id decides, not its value.
    const QVariant ids[] = {QVariant(), QVariant(2.0), QVariant(QDateTime::currentDateTime()),
                            QVariant(true), QVariant::fromValue(nullptr)};
    for (const QVariant &id : ids) {
        try {
            r.LoadResPicture(id, 0);
            // Reached when no error was raised. ADD_FAILURE records that without ending the test,
            // so the remaining ids are still tried.
            ADD_FAILURE() << "no error for " << id.typeName();
        } catch (const ProgramError &e) {
            EXPECT_EQ(e.number(), 0x80040003u);
            EXPECT_EQ(e.source(), "LoadResPicture");
            EXPECT_EQ(e.description(), "Resources may only be identified by their id (integer) or "
                                       "their resource name (string)!");
        }
    }
}

TEST(StandardPictures, SystemImagesAreSharedAndKnownNumbersOnly)
{
    Resources r; // works without a library
    for (int32_t id : {32513, 32514, 32515, 32516}) {
        const Picture icon = r.LoadResStdIcon(id);
        EXPECT_EQ(icon.Type(), Picture::TypeIcon) << id;
        // The system images are shared, so the picture must not claim to own them.
        EXPECT_FALSE(icon.ownsHandle());
    }
    EXPECT_TRUE(r.LoadResStdIcon(1).isEmpty());
    EXPECT_EQ(r.LoadResStdCursor(32512).cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(r.LoadResStdCursor(32649).cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(r.LoadResStdCursor(5).isEmpty());
    EXPECT_EQ(r.LoadResStdBitmap(32754).Type(), Picture::TypeBitmap);
    EXPECT_TRUE(r.LoadResStdBitmap(7).isEmpty());
}

// Kinds 1 and 2 both give the icon type, while kind() keeps the difference. Ownership follows the
// last argument, and a null pixmap gives an empty picture.
TEST(PictureFromHandle, KindGivesType)
{
    QPixmap pix(4, 4);
    pix.fill(Qt::green);
    const struct {
        int32_t kind;
        int32_t type;
    } cases[] = {{0, Picture::TypeBitmap}, {1, Picture::TypeIcon}, {2, Picture::TypeIcon}};
    for (const auto &c : cases) {
        const Picture p = PictureFromHandle(pix, c.kind, true);
        EXPECT_EQ(p.Type(), c.type);
        EXPECT_EQ(p.kind(), c.kind);
        EXPECT_TRUE(p.ownsHandle());
    }
    EXPECT_FALSE(PictureFromHandle(pix, 0, false).ownsHandle());
    EXPECT_TRUE(PictureFromHandle(QPixmap(), 0, true).isEmpty());
    EXPECT_EQ(PictureFromHandle(QPixmap(), 0, true).Type(), Picture::TypeNone);
    EXPECT_TRUE(Picture().isEmpty());
}

TEST(AppResources, IsReplaceable)
{
    auto mine = std::make_unique<Resources>();
    // Kept for the comparison below, since mine is empty once it has been moved; the object itself
    // is gone after the reset.
    Resources *raw = mine.get();
    ProcessInstance<Resources>::set(std::move(mine));
    EXPECT_EQ(&AppResources(), raw);
    ProcessInstance<Resources>::reset();
    EXPECT_NE(&AppResources(), nullptr);
    // Drops the instance again so that a later test does not meet it.
    ProcessInstance<Resources>::reset();
}

TEST(LanguageIndex, PicksAmongThreeEntries)
{
    // LanguageIndex gives a reference to state that outlives the test, so the old value has to be
    // put back at the end.
    const int32_t saved = LanguageIndex();
    const struct {
        int32_t index;
        int slot;
        QString text;
    } cases[] = {{1, 0, "Volume: "}, {2, 1, "Volumen: "}, {3, 2, "???"},
                 {0, 2, "???"},      {-1, 2, "???"},      {99, 2, "???"}};
    for (const auto &c : cases) {
        LanguageIndex() = c.index;
        EXPECT_EQ(LanguageSlot(), c.slot) << c.index;
        EXPECT_EQ(LanguagePick("Volume: ", "Volumen: "), c.text) << c.index;
    }
    LanguageIndex() = saved;
}

// Blanks around the number are accepted, but "1x" is not read as 1: it counts as 0, as does a
// missing library. A 7 is returned as it is, with no check against the known languages.
TEST(LanguageIndex, TextZeroThatIsNoNumberCountsAsZero)
{
    QTemporaryDir dir;
    const struct {
        QString text0;
        int32_t number;
    } cases[] = {{"1", 1}, {" 2 ", 2}, {"7", 7}, {"abc", 0}, {"1x", 0}};
    for (const auto &c : cases) {
        Resources r;
        r.Load(buildLibrary(dir.path(), "BR_X.rcc", {{0, c.text0}, {1, "X"}}));
        EXPECT_EQ(LanguageNumber(r), c.number) << c.text0.toStdString();
    }
    Resources none;
    EXPECT_EQ(LanguageNumber(none), 0);
}

} // namespace
