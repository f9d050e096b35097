/*
 * Turns a live Qt window into lists of text findings about its keyboard use; an empty list means
 * that nothing was found. Nothing is kept between calls, so a result holds only for the page and
 * language loaded at that moment. The widget tree is filtered down to what shows in this very
 * window, then grouped by access letter, compared by position, or matched against the shown tab
 * page. Positions are worked out in window coordinates, so controls with different parents can be
 * compared.
 */
#include "KeyCheck.h"

#include "TextFit.h"

#include "services/Resources.h"
#include "ui/TabStrip.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace {

struct Target {
    QString what; // as the finding names it
    bool owned;   // a text of the language library
};

QSet<QString> languageTexts()
{
    // Built anew on each call, so it follows the library loaded now. The texts keep their access
    // key marks, because they are compared with raw captions.
    QSet<QString> texts;
    const Resources &r = AppResources();
    for (int32_t n : r.textNumbers())
        texts.insert(r.LoadResString(n));
    return texts;
}

// The upper-case access letter of a caption, 0 for none.
char16_t accessLetter(const QString &caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty())
        return 0;
    // Qt gives "&add" as Alt+A: key() drops the Alt, and the rest, 0x41, is the character 'A'.
    // Upper case makes it meet the tabs' letters under the same map key.
    return QChar(char16_t(mnemonic[0].key() & 0xffff)).toUpper().unicode();
}

QString captionOf(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    // A label's access key only acts through its buddy, so a label without one yields no caption
    // and drops out of the check.
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->buddy() ? l->text() : QString();
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    return QString();
}

QRect inWindow(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The frames (group boxes) that hold w, outermost first.
QList<const QWidget *> framesOf(const QWidget *w, const QWidget *window)
{
    QList<const QWidget *> frames;
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QGroupBox *>(p))
            frames.prepend(p);
    return frames;
}

// a goes before b in reading order: above it, or left of it on the same line; where they
// stand in different frames, the frames' places count.
bool before(const QWidget *wa, const QWidget *wb, const QWidget *window)
{
    const QList<const QWidget *> fa = framesOf(wa, window), fb = framesOf(wb, window);
    // Skips the frames both share. What differs next is compared: a frame on the side that has one
    // left, otherwise the control itself. A control in frame F against one directly in the window
    // is thus F's rectangle against that control's.
    qsizetype common = 0;
    while (common < fa.size() && common < fb.size() && fa[common] == fb[common])
        ++common;
    const QRect a = inWindow(common < fa.size() ? fa[common] : wa, window);
    const QRect b = inWindow(common < fb.size() ? fb[common] : wb, window);
    if (a.bottom() < b.top())
        return true;
    // Centres may differ by half the smaller height: with heights 20 and 30, up to 10 pixels still
    // count as one line. Overlapping controls may come before each other in neither direction, so
    // this is no sort order.
    const bool sameLine =
        std::abs(a.center().y() - b.center().y()) <= std::min(a.height(), b.height()) / 2;
    return sameLine && a.right() < b.left();
}

} // namespace

QStringList KeyCheck::accessKeys(QWidget *window, const QString &windowName, const QString &page)
{
    const QSet<QString> owned = languageTexts();
    QMap<char16_t, QList<Target>> byLetter;
    QList<RegisterPage *> tabs = window->findChildren<RegisterPage *>();
    std::sort(tabs.begin(), tabs.end(),
              [](const RegisterPage *a, const RegisterPage *b) { return a->index() < b->index(); });
    for (const RegisterPage *p : tabs) {
        if (p->index() >= RegisterCount(window))
            continue;
        const TabStrip::Caption cap = TabStrip::pageCaption(p);
        // accessKey counts from 1, and 0 means none: for 1 the letter is cap.text[0]. The upper
        // bound keeps the index inside the text.
        if (cap.accessKey > 0 && cap.accessKey <= cap.text.size())
            byLetter[cap.text[cap.accessKey - 1].toUpper().unicode()].append(
                {QStringLiteral("tab \"%1\"").arg(cap.text), true});
    }
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Child dialogs are also found as children but are windows of their own, where these keys
        // don't compete.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        const QString caption = captionOf(w);
        if (const char16_t letter = accessLetter(caption))
            byLetter[letter].append(
                {QStringLiteral("%1 \"%2\"").arg(TextFit::controlName(w, window), caption),
                 owned.contains(caption)});
    }
    QStringList findings;
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) {
        const QList<Target> &targets = it.value();
        // A letter shared only by fixed texts is passed over; one library text among them is
        // enough to report it. Tabs always count as library texts.
        if (targets.size() < 2 ||
            std::none_of(targets.begin(), targets.end(), [](const Target &t) { return t.owned; }))
            continue;
        QStringList names;
        for (const Target &t : targets)
            names << t.what;
        findings << QStringLiteral("%1 / %2: Alt+%3 for %4")
                        .arg(windowName, page, QString(QChar(it.key())),
                             names.join(QStringLiteral(", ")));
    }
    return findings;
}

QStringList KeyCheck::tabOrder(QWidget *window, const QString &windowName, const QString &page)
{
    QList<QWidget *> chain;
    // The focus chain is a ring, so the walk ends on coming back to the window. Controls with a
    // focus proxy are left out, as the proxy takes the focus for them. Disabled ones stay in.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            !w->isVisibleTo(window) || chain.contains(w))
            continue;
        chain << w;
    }
    QStringList findings;
    for (qsizetype j = 1; j < chain.size(); ++j) {
        // Every earlier control is tried, not just the neighbour, because before() doesn't order
        // every pair. The break leaves at most one finding per control, naming the first one it
        // should precede.
        for (qsizetype i = 0; i < j; ++i) {
            if (!before(chain[j], chain[i], window))
                continue;
            findings << QStringLiteral("%1 / %2: Tab reaches %3 after %4")
                            .arg(windowName, page, TextFit::controlName(chain[j], window),
                                 TextFit::controlName(chain[i], window));
            break;
        }
    }
    return findings;
}

QStringList KeyCheck::focusOnPage(QWidget *window, const QString &windowName, const QString &page)
{
    const RegisterPage *shown = nullptr;
    for (const RegisterPage *p : window->findChildren<RegisterPage *>())
        if (p->index() == RegisterSelected(window))
            shown = p;
    if (!shown)
        return {};
    QStringList controls;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
            !w->isEnabled() || !w->isVisibleTo(window) || !TabStrip::standsOn(w, shown, window))
            continue;
        controls << TextFit::controlName(w, window);
    }
    // The window's own record of its focus child, which doesn't need the window to be active; null
    // when no child has had the focus.
    const QWidget *focus = window->focusWidget();
    if (controls.isEmpty() || (focus && TabStrip::standsOn(focus, shown, window)))
        return {};
    return {QStringLiteral("%1 / %2: the focus is on %3, not on one of %4")
                .arg(windowName, page,
                     focus ? TextFit::controlName(focus, window) : QStringLiteral("nothing"),
                     controls.join(QStringLiteral(", ")))};
}
