#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

// The owner-drawn tab strip: a header RegisterTop on which the tabs are drawn and one page
// per tab (the array Register), stacked below the header; only the selected page shows.
// The strip keeps its state in the controls' tags (the "Tag" property): the header holds
// the number of tabs and the selected index (" 4, 0"), each page its access-key position
// and caption ("2,Trace").
//
// A window creates one RegisterHeader and its RegisterPage controls (index 0, 1, ...) and
// calls RegisterInit from its load handler. From then on the strip follows mouse presses
// on the header and Alt + access key in the window by itself, and repaints with the window.
// A tab's access key goes before a control's with the same letter: it selects the tab and
// presses no control. A page that comes to the front takes the focus: the control of it that
// had the focus when the page was left, else its first control in Tab order.

// The header RegisterTop.
class RegisterHeader : public QWidget {
    Q_OBJECT
public:
    explicit RegisterHeader(QWidget *parent);
    // What the last RegisterPaint drew.
    const QImage &picture() const { return m_picture; }
    QImage &picture() { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_picture;
};

// A page Register(index) of the strip.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    RegisterPage(QWidget *parent, int index);
    int index() const { return m_index; }
    // The control of the page that had the focus when the page was last left.
    QWidget *lastFocus() const { return m_lastFocus; }
    void setLastFocus(QWidget *control) { m_lastFocus = control; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Switched on or off (also with the window's body): its tab is drawn in that state.
    void changeEvent(QEvent *event) override;

private:
    int m_index;
    QPointer<QWidget> m_lastFocus;
};

// Builds the strip from comma-separated captions ("&" marks the access key, "&&" is a
// literal "&") and shows page selected. Captions beyond the window's pages get no tab,
// pages beyond the captions stay hidden; no captions give an empty header.
void RegisterInit(QWidget *window, int16_t selected, const QString &captions);
// A mouse press at x on the header selects the enabled tab under it.
void RegisterClick(QWidget *window, double x);
// With Alt held (shift bit 4) selects the enabled tab whose access key is keyCode.
void RegisterKeyDown(QWidget *window, int keyCode, int shift);
// Shows page index and hides the one shown before, and moves the focus into the page shown;
// nothing for the current index, an index out of range or a page that is already visible.
void RegisterSelect(QWidget *window, int index);
// Draws the header and the frame of the selected page.
void RegisterPaint(QWidget *window);

// The tab count and selected index in the header's tag.
int RegisterCount(QWidget *window);
int RegisterSelected(QWidget *window);

// Pure parts of the strip.
namespace TabStrip {

struct Caption {
    int accessKey = 0; // 1-based position of the access-key letter, 0 for none
    QString text;      // without its "&" markers
};

// One caption as written in the captions text.
Caption parseCaption(const QString &written);
// The caption of a page of a strip that RegisterInit built, as its tab shows it.
Caption pageCaption(const RegisterPage *page);
// The captions text cut at each ",": a trailing "," adds no tab, ",," an empty one.
QStringList splitCaptions(const QString &captions);
// Width of one tab: (header width - 1) / count.
double cellWidth(int headerWidth, int count);
// The tab under x, or -1 when there is none.
int tabAt(double x, int headerWidth, int count);
// Whether w is one of the controls of page: inside it, or a control of the window itself
// that stands over it (a bar that the window moves from page to page).
bool standsOn(const QWidget *w, const RegisterPage *page, const QWidget *window);

} // namespace TabStrip
