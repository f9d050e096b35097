// Every text number the program's code uses (see services/TextNumbers.h for how code names
// them) must be in both shipped language tables.

#include "LanguageFixture.h"
#include "TestEnv.h"

#include "services/Resources.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The code with its comments blanked out; strings and line breaks stay.
QString withoutComments(const QString &code)
{
    // Characters are only overwritten, never removed, so every position and line number found in
    // the result also holds for the original code.
    QString out = code;
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < n ? code.at(i + 1) : QChar();
        // Literals are skipped whole, so a "//" inside a string does not count as a comment. A
        // backslash skips the character after it, which keeps an escaped quote from ending the
        // literal.
        if (c == u'"' || c == u'\'') {
            for (++i; i < n && code.at(i) != c; ++i)
                if (code.at(i) == u'\\')
                    ++i;
            ++i;
        } else if (c == u'/' && next == u'/') {
            for (; i < n && code.at(i) != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && next == u'*') {
            for (; i < n && !(code.at(i) == u'*' && i + 1 < n && code.at(i + 1) == u'/'); ++i)
                if (code.at(i) != u'\n')
                    out[i] = u' ';
            // Blanks the closing star and slash; the test on i stops at the end of the text if the
            // comment is never closed.
            for (int k = 0; k < 2 && i < n; ++k, ++i)
                out[i] = u' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Text number -> the first place that uses it ("file:line").
using Uses = std::map<int32_t, QString>;

void collect(const QString &code, const QString &where, Uses &uses)
{
    const QString text = withoutComments(code);
    // Counts the line breaks before the position, plus one, so the first line is 1.
    auto lineOf = [&](qsizetype at) { return text.left(at).count(u'\n') + 1; };
    auto add = [&](int64_t number, qsizetype at) {
        // Only numbers from 0 to 65535 are kept. emplace does nothing for a number already
        // present, so the first place found stays.
        if (number >= 0 && number <= 65535)
            uses.emplace(int32_t(number), QStringLiteral("%1:%2").arg(where).arg(lineOf(at)));
    };
    // The number must be the whole first argument, so sprintf(buf, ...) does not match. The word
    // boundary keeps asprintf out.
    static const QRegularExpression direct(
        QStringLiteral(R"(\b(?:LoadResString|sprintf)\s*\(\s*(\d+)\s*[,)])"));
    // Accepts a run with or without a variable name between the type and the brace.
    static const QRegularExpression run(
        QStringLiteral(R"(\bTextRun\s*(?:\w+\s*)?\{\s*(\d+)\s*,\s*(\d+)\s*\})"));
    static const QRegularExpression fromCode(
        QStringLiteral(R"(\bProgramError::fromCode\s*\(\s*(0[xX][0-9A-Fa-f]+|\d+)u?\s*,)"));
    static const QRegularExpression full(
        QStringLiteral(R"(\bProgramError\s*\(\s*0[xX]8004([0-9A-Fa-f]{4})u?\s*,)"));

    for (auto m = direct.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        add(hit.captured(1).toLongLong(), hit.capturedStart());
    }
    for (auto m = run.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        // Both ends belong to the run: {20, 22} adds 20, 21 and 22.
        for (int64_t k = hit.captured(1).toLongLong(); k <= hit.captured(2).toLongLong(); ++k)
            add(k, hit.capturedStart());
    }
    for (auto m = fromCode.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        // Base 0 lets the prefix decide between hex and decimal. Error texts sit at 30000 plus the
        // code: 0x458 is 1112 and gives 31112, while 40000 gives 70000, which add drops.
        add(30000 + hit.captured(1).toLongLong(nullptr, 0), hit.capturedStart());
    }
    for (auto m = full.globalMatch(text); m.hasNext();) {
        const auto hit = m.next();
        // The captured digits carry no prefix, so base 16 is stated: 1B58 is 7000, which gives
        // 37000.
        add(30000 + hit.captured(1).toLongLong(nullptr, 16), hit.capturedStart());
    }
}

Uses usesInSources()
{
    Uses uses;
    const QString root = sourceDir() + "/src";
    // The iterator promises no sorted order, so for a number used in several files the place named
    // in a failure can be any one of them.
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            collect(QString::fromUtf8(f.readAll()), path.mid(root.size() + 1), uses);
    }
    return uses;
}

int placeholders(const QString &text)
{
    // Counts each "[" with its next "]", whatever stands between them, so a translation may
    // reorder its placeholders but not drop or add one.
    static const QRegularExpression re(QStringLiteral(R"(\[[^\]]*\])"));
    return int(text.count(re));
}

TEST(TextNumberCheck, FindsEveryFormOfUse)
{
    Uses uses;
    // Each line mixes forms that count with look-alikes that must not: 13 and 15 stand in
    // comments, 16 and 23 are not a first argument, and the code 40000 ends up out of range.
    collect("a.LoadResString(12); // LoadResString(13)\n"
            "/* sprintf(15, x) */ b.sprintf(14, {x}); sprintf(buf, \"%d\", 16);\n"
            "QString s = \"// not a comment\"; LoadResString( 17 );\n"
            "constexpr TextRun kLabels{20, 22}; QString::asprintf(\"%d\", 23);\n"
            "throw ProgramError::fromCode(0x458, src, d); ProgramError::fromCode(7001, s, d);\n"
            "ProgramError(0x80041B58u, s, d); ProgramError::fromCode(40000, s, d);\n",
            "x.cpp", uses);
    std::set<int32_t> found;
    for (const auto &[n, where] : uses)
        found.insert(n);
    EXPECT_EQ(found, (std::set<int32_t>{12, 14, 17, 20, 21, 22, 31112, 37000, 37001}));
    EXPECT_EQ(uses.at(17), "x.cpp:3");
}

TEST(TextNumberCheck, EveryNumberTheCodeUsesIsInBothTables)
{
    const Uses uses = usesInSources();
    // An empty map would let the loops below pass without checking a single number.
    ASSERT_FALSE(uses.empty());
    for (const QString language : {"English", "German"}) {
        Resources table;
        table.Load(shippedLibrary(language));
        ASSERT_TRUE(table.isLoaded()) << language.toStdString();
        for (const auto &[number, where] : uses)
            EXPECT_FALSE(table.LoadResString(number).isEmpty())
                << "text " << number << " used at " << where.toStdString() << " is missing in "
                << language.toStdString();
    }
}

TEST(TextNumberCheck, BothTablesHoldTheSameNumbersAndPlaceholders)
{
    Resources english, german;
    english.Load(shippedLibrary("English"));
    german.Load(shippedLibrary("German"));
    ASSERT_TRUE(english.isLoaded());
    ASSERT_TRUE(german.isLoaded());
    // Once both number lists agree, walking the English one covers the German table too.
    EXPECT_EQ(english.textNumbers(), german.textNumbers());
    for (int32_t n : english.textNumbers())
        EXPECT_EQ(placeholders(english.LoadResString(n)), placeholders(german.LoadResString(n)))
            << "text " << n;
}

TEST(TextNumberCheck, SharedNumbersAndLanguageFacts)
{
    // These numbers, with the two runs added below, must have a text in both languages.
    std::vector<int32_t> shared = {0, 1, 35, 41, 94, 1000, 60020};
    for (int32_t n = 10; n <= 17; ++n)
        shared.push_back(n);
    for (int32_t n = 60000; n <= 60006; ++n)
        shared.push_back(n);
    const struct {
        QString language;
        QString number;
        QString name;
        QString help;
    } facts[] = {{"English", "1", "English", "Brontel_en.html"},
                 {"German", "2", "Deutsch", "Brontel_de.html"}};
    for (const auto &f : facts) {
        Resources table;
        table.Load(shippedLibrary(f.language));
        for (int32_t n : shared)
            EXPECT_FALSE(table.LoadResString(n).isEmpty()) << n;
        // Texts 0, 1 and 35 describe the language itself: its number, its own name and its help
        // page. They must differ between the tables, so they are compared with fixed values.
        EXPECT_EQ(table.LoadResString(0), f.number);
        EXPECT_EQ(table.LoadResString(1), f.name);
        EXPECT_EQ(table.LoadResString(35), f.help);
        // The one-library notice takes the language name.
        EXPECT_TRUE(table.sprintf(94, {f.name}).contains(f.name));
    }
}

} // namespace
