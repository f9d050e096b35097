/*
 * Draws a tab strip and switches its pages, keeping count and selection as text in the header's
 * tag. RegisterInit() has to run once header and pages exist; it writes the tags and installs the
 * key filter. Mouse presses and Alt keys meet in selectEnabled(), which passes enabled tabs to
 * RegisterSelect(); that updates the tag, swaps the pages, moves the focus and repaints.
 * RegisterPaint() renders the tabs into the header's picture, which its paint event copies, while
 * the selected page paints its own frame from the same tag and cell width.
 */
#include "TabStrip.h"

#include "FocusOrder.h"
#include "PixelDraw.h"
#include "SkinnedWindow.h"

#include "services/DesignPixels.h"
#include "services/RoundHalfEven.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using PixelDraw::grey;

namespace {

constexpr int kFace = 192;
const char *const kTag = "Tag";
const char *const kPreviewName = "RegisterKeyPreview";

int px(double x)
{
    // Halves go to the even neighbour: 10.5 gives 10, 11.5 gives 12. Header and page both round
    // tab edges here, so their lines meet.
    return roundHalfEvenToInt32(x);
}

// The number-to-text conversion of the tags: a blank in front of a non-negative number.
QString numberText(int n)
{
    return n < 0 ? QString::number(n) : " " + QString::number(n);
}

// The leading number of a text, blanks ignored; 0 when there is none.
int leadingNumber(const QString &text)
{
    const QString t = QString(text).remove(QLatin1Char(' '));
    int end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t[end].isDigit())
        ++end;
    return t.left(end).toInt();
}

RegisterHeader *header(QWidget *window)
{
    return window ? window->findChild<RegisterHeader *>() : nullptr;
}

QList<RegisterPage *> pages(QWidget *window)
{
    QList<RegisterPage *> list =
        window ? window->findChildren<RegisterPage *>() : QList<RegisterPage *>();
    // Sorted because the children's order changes: raise() in RegisterSelect() moves a page to the
    // end of its parent's list.
    std::sort(list.begin(), list.end(),
              [](const RegisterPage *a, const RegisterPage *b) { return a->index() < b->index(); });
    return list;
}

RegisterPage *page(QWidget *window, int index)
{
    for (RegisterPage *p : pages(window))
        if (p->index() == index)
            return p;
    return nullptr;
}

void setHeaderTag(RegisterHeader *h, int count, int selected)
{
    h->setProperty(kTag, numberText(count) + "," + numberText(selected));
}

int shiftBits(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
           (mods & Qt::AltModifier ? 4 : 0);
}

// The first tab whose access key is keyCode with Alt held (shift bit 4), enabled or not; -1
// when there is none.
int accessKeyTab(QWidget *window, int keyCode, int shift)
{
    if (!(shift & 4))
        return -1;
    const int n = RegisterCount(window);
    for (int i = 0; i < n; ++i) {
        const RegisterPage *pg = page(window, i);
        if (!pg)
            continue;
        const TabStrip::Caption cap = TabStrip::pageCaption(pg);
        // Qt's key code for a letter is its capital's character code: tag "2,Trace" gives r, then
        // R, which equals Qt::Key_R.
        if (cap.accessKey > 0 && cap.accessKey <= cap.text.size() &&
            cap.text[cap.accessKey - 1].toUpper().unicode() == keyCode)
            return i;
    }
    return -1;
}

bool takesFocus(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window);
}

// Where the focus goes when page pg comes to the front: the control that had it when the
// page was left, else the page's first control in Tab order; nullptr when no control of the
// page takes it.
QWidget *focusOnPage(QWidget *window, const RegisterPage *pg)
{
    if (QWidget *last = pg->lastFocus();
        last && TabStrip::standsOn(last, pg, window) && takesFocus(last, window))
        return last;
    for (QWidget *w : FocusOrder::readingOrder(window))
        if (TabStrip::standsOn(w, pg, window) && takesFocus(w, window))
            return w;
    return nullptr;
}

// Selects tab i when its page is enabled.
void selectEnabled(QWidget *window, int i)
{
    // RegisterSelect() does not look at the enabled state, so mouse and keyboard go through here;
    // -1, no tab, ends here too.
    if (const RegisterPage *pg = i >= 0 ? page(window, i) : nullptr; pg && pg->isEnabled())
        RegisterSelect(window, i);
}

// Lets the window see every key pressed in it before its controls do.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(kPreviewName);
        // A filter on the window would miss events sent to its controls; one on the application
        // sees them. Being the window's child, it is destroyed, and so removed, with it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) ||
            !watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != m_window)
            return false;
        // A key that travels up to the window's parents passes here once per step;
        // selecting the same tab again changes nothing.
        auto *key = static_cast<QKeyEvent *>(event);
        // A disabled tab is found as well: nothing is selected, but its key is still kept from the
        // controls' shortcuts.
        const int tab = accessKeyTab(m_window, key->key(), shiftBits(key->modifiers()));
        if (tab < 0)
            return false;
        selectEnabled(m_window, tab);
        // A tab's access key is the tab's: no control's access key of the page that was
        // showing (nor of the one now showing) takes it. The key then comes as a key press.
        if (event->type() == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

namespace TabStrip {

Caption pageCaption(const RegisterPage *page)
{
    const QString tag = page->property(kTag).toString();
    // Splits at the first comma: "2,Trace" gives 2 and Trace. Without a comma left(-1) returns the
    // whole tag, and the text stays empty.
    const qsizetype comma = tag.indexOf(QLatin1Char(','));
    return {leadingNumber(tag.left(comma)), comma < 0 ? QString() : tag.mid(comma + 1)};
}

bool standsOn(const QWidget *w, const RegisterPage *pg, const QWidget *window)
{
    if (pg->isAncestorOf(w))
        return true;
    // The pages lie on top of one another, so a control of another page could pass the area test
    // below; its parents rule it out first.
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const RegisterPage *>(p))
            return false;
    const QRect area(pg->mapTo(window, QPoint(0, 0)), pg->size());
    return w->isVisibleTo(window) &&
           area.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

Caption parseCaption(const QString &written)
{
    QString text = written;
    int access = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1Char('&'), from);
        if (at < 0 || at == text.size() - 1)
            break;
        if (text[at + 1] != QLatin1Char('&')) {
            text.remove(at, 1);
            // The letter after the marker moves to index at, hence at + 1: "T&race" becomes
            // "Trace" with access 2. A marker at the very end, with no letter after it, stays as
            // text.
            access = int(at) + 1;
            break;
        }
        from = at + 2;
    }
    for (qsizetype at = text.indexOf(QLatin1String("&&")); at >= 0;
         at = text.indexOf(QLatin1String("&&"))) {
        text.remove(at, 1);
        // A removed "&" before the access key moves its letter one to the left: "A&&B&C" arrives
        // as "A&&BC" with access 5 and leaves as "A&BC" with 4.
        if (at + 1 < access)
            --access;
    }
    return {access, text};
}

QStringList splitCaptions(const QString &captions)
{
    QStringList out;
    QString rest = captions;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        out << (comma < 0 ? rest : rest.left(comma));
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
    }
    return out;
}

double cellWidth(int headerWidth, int count)
{
    // One pixel less, so that the last tab's right edge falls on the last column: 401 wide with 4
    // tabs gives cells of 100 and a last edge at 400.
    return count > 0 ? double(headerWidth - 1) / count : 0.0;
}

int tabAt(double x, int headerWidth, int count)
{
    const double c = cellWidth(headerWidth, count);
    if (c <= 0)
        return -1;
    // floor() sends x = -0.5 to -1, where a cast would give tab 0. With 4 cells of 100, 250 gives
    // 2 and 400 gives 4, out of range.
    const double i = std::floor(x / c);
    return i >= 0 && i < count ? int(i) : -1;
}

} // namespace TabStrip

RegisterHeader::RegisterHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RegisterTop"));
    // Without focus on click the control in use keeps it, and RegisterSelect() can remember that
    // control for the page being left.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RegisterHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The fill covers what the picture does not: it is null before the first RegisterPaint() and
    // keeps its old size until the next one.
    p.fillRect(rect(), grey(kFace));
    p.drawImage(0, 0, m_picture);
}

void RegisterHeader::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    RegisterClick(window(), event->position().x());
}

RegisterPage::RegisterPage(QWidget *parent, int index) : QWidget(parent), m_index(index)
{
    setObjectName(QStringLiteral("Register_%1").arg(index));
    setFocusPolicy(Qt::NoFocus);
}

void RegisterPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), grey(kFace));
    QWidget *win = window();
    const RegisterHeader *h = header(win);
    const int n = RegisterCount(win), s = RegisterSelected(win);
    if (!h || n <= 0 || s != m_index)
        return;
    const double c = TabStrip::cellWidth(h->width(), n);
    const int W = width(), H = height();
    const QColor black(0, 0, 0), white = grey(255), shadow = grey(128);
    PixelDraw::line(p, 0, 0, 0, H, black);
    PixelDraw::line(p, 1, 0, 1, H, white);
    // The highlight is left out below the selected tab: cells of 100 and s = 1 give one line from
    // 1 to 102 and another from 199 on.
    PixelDraw::line(p, 1, 1, px(c * s + 2), 1, white);
    PixelDraw::line(p, px(c * (s + 1) - 1), 1, W, 1, white);
    PixelDraw::line(p, W - 1, 0, W - 1, H, black);
    PixelDraw::line(p, W - 2, 1, W - 2, H + 1, shadow);
    PixelDraw::line(p, 0, H - 1, W, H - 1, black);
    PixelDraw::line(p, 1, H - 2, W - 1, H - 2, shadow);
    // The selected tab opens into its page.
    const int x0 = px(c * s), x1 = px(c * (s + 1));
    p.fillRect(QRect(x1 - 1, 0, 1, 1), shadow);
    p.fillRect(QRect(x0 + 1, 0, 1, 1), white);
    PixelDraw::line(p, 0, 0, x0 + 1, 0, black);
    PixelDraw::line(p, x1, 0, W, 0, black);
}

void RegisterPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && RegisterCount(window()) > m_index)
        RegisterPaint(window());
}

int RegisterCount(QWidget *window)
{
    const RegisterHeader *h = header(window);
    if (!h)
        return 0;
    const QString tag = h->property(kTag).toString();
    return leadingNumber(tag.section(QLatin1Char(','), 0, 0));
}

int RegisterSelected(QWidget *window)
{
    const RegisterHeader *h = header(window);
    if (!h)
        return -1;
    const QString tag = h->property(kTag).toString();
    const qsizetype comma = tag.indexOf(QLatin1Char(','));
    return comma < 0 ? -1 : leadingNumber(tag.mid(comma + 1));
}

void RegisterInit(QWidget *window, int16_t selected, const QString &captions)
{
    RegisterHeader *h = header(window);
    if (!h)
        return;
    const QList<RegisterPage *> all = pages(window);
    const QStringList written = TabStrip::splitCaptions(captions);
    const int n = int(std::min<qsizetype>(written.size(), all.size()));
    for (int i = 0; i < n; ++i) {
        const TabStrip::Caption cap = TabStrip::parseCaption(written[i]);
        RegisterPage *pg = all[i];
        pg->setProperty(kTag, QString::number(cap.accessKey) + "," + cap.text);
        pg->setFocusPolicy(Qt::NoFocus);
        // The header's position is used as it is, so header and pages need the same parent.
        pg->move(h->x(), h->y() + h->height());
    }
    if (!window->findChild<QObject *>(kPreviewName, Qt::FindDirectChildrenOnly))
        new KeyPreview(window);
    // With 3 tabs, selected 5 or -1 falls back to tab 0; with no tabs it is -1, and no page shows.
    const int shown = n == 0 ? -1 : (selected >= 0 && selected < n ? selected : 0);
    setHeaderTag(h, n, shown);
    for (RegisterPage *pg : all)
        pg->hide();
    // Here the list position stands for the page index, so the pages have to be numbered 0, 1, 2
    // without gaps.
    if (shown >= 0)
        all[shown]->show();
}

void RegisterClick(QWidget *window, double x)
{
    const RegisterHeader *h = header(window);
    if (!h)
        return;
    selectEnabled(window, TabStrip::tabAt(x, h->width(), RegisterCount(window)));
}

void RegisterKeyDown(QWidget *window, int keyCode, int shift)
{
    selectEnabled(window, accessKeyTab(window, keyCode, shift));
}

void RegisterSelect(QWidget *window, int index)
{
    RegisterHeader *h = header(window);
    if (!h)
        return;
    const int n = RegisterCount(window), old = RegisterSelected(window);
    if (index == old || index < 0 || index >= n)
        return;
    RegisterPage *pg = page(window, index);
    if (!pg || pg->isVisible())
        return;
    RegisterPage *before = page(window, old);
    // Noted while the focus is still on the page being left; focus elsewhere in the window leaves
    // the earlier note as it was.
    if (QWidget *focus = window->focusWidget();
        before && focus && TabStrip::standsOn(focus, before, window))
        before->setLastFocus(focus);
    // Written before the pages change, since painting and RegisterSelected() read the selection
    // from this tag.
    setHeaderTag(h, n, index);
    pg->raise();
    // Shown before the focus is looked for: takesFocus() refuses controls on a hidden page.
    pg->show();
    // The focus moves before the page it was on hides, so that it does not pass to the next
    // control of the chain, a button of the window's frame.
    if (QWidget *target = focusOnPage(window, pg))
        target->setFocus(Qt::TabFocusReason);
    if (before)
        before->hide();
    RegisterPaint(window);
    if (auto *skinned = qobject_cast<SkinnedWindow *>(window))
        skinned->PaintCaption();
    window->update();
    // The page shown has its controls where they show now.
    FocusOrder::apply(window);
}

void RegisterPaint(QWidget *window)
{
    RegisterHeader *h = header(window);
    if (!h)
        return;
    const int n = RegisterCount(window), s = RegisterSelected(window);
    const double c = TabStrip::cellWidth(h->width(), n);
    const int Hh = h->height();
    QImage &img = h->picture();
    img = QImage(std::max(1, h->width()), std::max(1, Hh), QImage::Format_RGB32);
    img.fill(grey(kFace));
    const QColor black(0, 0, 0), white = grey(255), shadow = grey(128);
    QPainter p(&img);
    for (int i = 0; i < n; ++i) {
        const int x0 = px(c * i), x1 = px(c * (i + 1));
        // Neighbours share an edge: with cells of 100, tab 0 ends and tab 1 begins at 100. Tab 1
        // slants from (100, 3) to (103, 0) and comes down at 200.
        PixelDraw::polyline(img, {{x0, Hh}, {x0, 3}, {x0 + 3, 0}, {x1 - 3, 0}, {x1, 3}, {x1, Hh}},
                            black);
        const RegisterPage *pg = page(window, i);
        if (!pg)
            continue;
        const TabStrip::Caption cap = TabStrip::pageCaption(pg);
        QFont font = h->font();
        font.setPixelSize(designPixels(9));
        font.setBold(i == s);
        p.setFont(font);
        const QFontMetrics fm(font);
        const int left = px((i + 0.5) * c - fm.horizontalAdvance(cap.text) / 2.0);
        const QColor ink = pg->isEnabled() ? black : shadow;
        p.setPen(ink);
        p.drawText(left, 5 + fm.ascent(), cap.text);
        if (pg->isEnabled() && cap.accessKey > 0 && cap.accessKey <= cap.text.size()) {
            const int from = left + fm.horizontalAdvance(cap.text.left(cap.accessKey - 1));
            const int len = fm.horizontalAdvance(cap.text.mid(cap.accessKey - 1, 1));
            PixelDraw::line(img, from, 17, from + len, 17, ink);
        }
    }
    p.end();
    if (s >= 0 && s < n) {
        const int x0 = px(c * s), x1 = px(c * (s + 1));
        // The highlight lies one pixel inside the outline: cells of 100 and s = 1 put white at 101
        // and shadow at 199.
        PixelDraw::polyline(img, {{x0 + 1, Hh}, {x0 + 1, 3}, {x0 + 3, 1}, {x1 - 3, 1}}, white);
        PixelDraw::line(img, x1 - 1, 3, x1 - 1, Hh, shadow);
    }
    h->update();
    // The page's frame has its gap below the selected tab, so it is redrawn with the header; s =
    // -1 finds no page.
    if (RegisterPage *pg = page(window, s))
        pg->update();
}
