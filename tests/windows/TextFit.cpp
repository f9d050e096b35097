/*
 * Measures the texts of a live window against the room their controls give them and returns the
 * misfits as lines of text. TextFit::check builds a Checker for one call; its run sends the child
 * widgets that count as controls to a check for their class, then looks at the tab headers and
 * last at pairs of controls. The label check also stores where a text lies in the window, and the
 * pair check reads those places, so the pairs must come after the walk. Sizes come from Qt's font
 * metrics, text layout, style and item delegates, not from a rendered picture.
 */
#include "TextFit.h"

#include "services/DesignPixels.h"
#include "ui/TabStrip.h"
#include "ui/UiFont.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace {

// Room a push button's text keeps from the button's frame on each side.
constexpr int kButtonPad = 3;
// Room a tab's caption keeps from the tab's slanted edges on each side.
constexpr int kTabPad = 4;
// A label's text keeps this far from the controls beside it.
constexpr int kTouch = 2;
// A line of text may reach this far into the edges above and below it (its leading and the
// empty part of its descent).
constexpr int kLineSlack = 2;

// The doubled ampersand is parked as \x01 first, or removing the single ones would take it too:
// "Save && E&xit" becomes "Save & Exit".
QString plainCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A line break turns into the two characters \n before the length is taken, so a finding stays on
// one line. A text of 71 characters is cut to 67 plus three dots, 70 in all.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.remove(QLatin1Char('\r'));
    return text.size() > 70 ? text.left(67) + QStringLiteral("...") : text;
}

// The walk starts at inner's parent, so a widget does not hold itself, and a grandparent counts as
// much as a parent.
bool holds(const QWidget *outer, const QWidget *inner)
{
    for (const QWidget *p = inner->parentWidget(); p; p = p->parentWidget())
        if (p == outer)
            return true;
    return false;
}

// QWidget::mapTo needs window to be w itself or one of its ancestors.
QRect inWindow(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The part of w that its parents leave visible, in window coordinates.
QRect visiblePart(const QWidget *w, const QWidget *window)
{
    // Each parent below the window clips the rectangle in turn, and the window's own rectangle
    // clips it last. In a 400 px wide window a control 100 px wide at x 350 keeps 50 px. With
    // nothing left in view the result is empty.
    QRect r = inWindow(w, window);
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= inWindow(p, window);
    return r & window->rect();
}

// Holds the state of one check of one window. The findings and text places only grow, so a Checker
// is meant for a single run. The window is borrowed and must outlive it.
class Checker {
public:
    Checker(QWidget *window, QString windowName, QString page)
        : m_window(window), m_windowName(std::move(windowName)), m_page(std::move(page))
    {
    }

    QStringList run()
    {
        QList<QWidget *> controls;
        for (QWidget *w : m_window->findChildren<QWidget *>()) {
            // isVisibleTo asks whether w would show if the window did, so the window itself need
            // not be on screen. findChildren also returns dialogs parented to the window and what
            // is in them; their window() differs, which leaves them out.
            if (!w->isVisibleTo(m_window) || w->window() != m_window)
                continue;
            // A control its parents hide entirely (a sliding page out of view) is not seen.
            if (!isControl(w) || visiblePart(w, m_window).isEmpty())
                continue;
            // Pictures stay out of the overlap pass, so a text laid over a picture is no finding.
            if (!isPicture(w))
                controls << w;
            checkFits(w);
        }
        for (auto *h : m_window->findChildren<RegisterHeader *>())
            if (h->isVisibleTo(m_window))
                checkTabs(h);
        // Runs after the loop above because checkTouch needs the text places that checkLabel
        // stores there.
        checkOverlaps(controls);
        return m_findings;
    }

private:
    // An empty label counts as a picture here whether or not it has a pixmap; run asks isControl
    // first, which has already dropped the labels with neither.
    static bool isPicture(const QWidget *w)
    {
        auto *l = qobject_cast<const QLabel *>(w);
        return l && l->text().isEmpty();
    }

    // Decides which widgets are looked at. Plain containers give false, but their children are
    // still visited, because run goes through the descendants at every depth.
    static bool isControl(const QWidget *w)
    {
        if (auto *l = qobject_cast<const QLabel *>(w))
            return !l->text().isEmpty() || (!l->pixmap().isNull());
        // The parts of a combo box, spin box or scroll area belong to it.
        if (qobject_cast<const QLineEdit *>(w) &&
            (qobject_cast<QComboBox *>(w->parentWidget()) ||
             qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            return false;
        // QAbstractScrollArea also takes in the text edits.
        return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
               qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
               qobject_cast<const QAbstractItemView *>(w) ||
               qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QGroupBox *>(w) ||
               qobject_cast<const RegisterHeader *>(w);
    }

    QString name(const QWidget *w) const { return TextFit::controlName(w, m_window); }

    void report(const QWidget *w, const QString &text, const QString &problem)
    {
        // The five strings go into one arg call, which replaces all places in a single pass. With
        // chained calls, a caption that contains "%1" would be filled in by the next one.
        m_findings << QStringLiteral("%1 / %2: %3 \"%4\": %5")
                          .arg(m_windowName, m_page, name(w), oneLine(text), problem);
    }

    // Gives at most one finding: the height is looked at only when the width fits. Height has
    // kLineSlack to spare, so 15 px in a room of 13 passes and 16 px does not. Callers that care
    // for width alone pass 0 for both heights.
    void needs(const QWidget *w, const QString &text, QSize need, QSize room)
    {
        if (need.width() > room.width())
            report(
                w, text,
                QStringLiteral("needs %1 px, has %2 px wide").arg(need.width()).arg(room.width()));
        else if (need.height() > room.height() + kLineSlack)
            report(w, text,
                   QStringLiteral("needs %1 px, has %2 px high")
                       .arg(need.height())
                       .arg(room.height()));
    }

    // A text shown in a font the program does not name depends on the desktop.
    void checkFont(const QWidget *w, const QString &text)
    {
        // Worked out at the first call and kept for the rest of the process, as the list needs a
        // font lookup for each design face. QFontInfo gives the family really used, which can
        // differ from the one the font asks for.
        static const QStringList families = TextFit::designFamilies();
        const QString family = QFontInfo(w->font()).family();
        if (!families.contains(family))
            report(w, text, QStringLiteral("shows in the desktop's font (%1)").arg(family));
    }

    // The whole control shows: no parent cuts it off.
    void checkInside(const QWidget *w, const QString &text)
    {
        const QRect full = inWindow(w, m_window);
        if (visiblePart(w, m_window) != full)
            report(w, text, QStringLiteral("is cut off by the edge of its page"));
    }

    // Picks the check by class. A control that matches no branch gets no text check here but still
    // takes part in the overlap pass.
    void checkFits(QWidget *w)
    {
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty())
                return; // a picture
            checkLabel(l);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (!b->text().isEmpty())
                checkButton(b);
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            checkCombo(c);
        } else if (auto *v = qobject_cast<QListView *>(w)) {
            checkList(v);
        } else if (auto *t = qobject_cast<QTreeView *>(w)) {
            checkTree(t);
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // Text in an editable field is not measured, whatever its length.
            if (e->isReadOnly() && !e->text().isEmpty())
                checkLineEdit(e);
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
            checkLines(t, t->toPlainText(), t->lineWrapMode() == QPlainTextEdit::NoWrap);
        } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
            checkLines(t, t->toPlainText(), t->lineWrapMode() == QTextEdit::NoWrap);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            if (!g->title().isEmpty()) {
                checkFont(g, g->title());
                // The access key's ampersand takes no room in a title, so it is taken out before
                // measuring: "&Options" is measured as "Options".
                const int need =
                    QFontMetrics(g->font()).horizontalAdvance(plainCaption(g->title()));
                needs(g, g->title(), QSize(need + 16, 0), QSize(g->width(), 0));
            }
        }
    }

    // A box that does not wrap its lines shows each line whole.
    void checkLines(QAbstractScrollArea *box, const QString &text, bool noWrap)
    {
        if (text.isEmpty())
            return;
        // The font matters for wrapped text too, so it is checked before the return for boxes that
        // wrap.
        checkFont(box, text);
        if (!noWrap)
            return;
        const QFontMetrics fm(box->font());
        // The document keeps a margin of 4 pixels on each side.
        const int room = box->viewport()->width() - 8;
        // Each line that is too long gives its own finding. A viewport 200 px wide leaves 192, so
        // a line of 193 px is named and one of 192 is not.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const int need = fm.horizontalAdvance(line);
            if (need > room)
                report(
                    box, line,
                    QStringLiteral("the line needs %1 px, the box has %2 px").arg(need).arg(room));
        }
    }

    void checkLabel(QLabel *l)
    {
        const QString text = l->text();
        checkFont(l, text);
        // Narrows the label step by step to the rectangle its text may use. A frameless label 100
        // px wide with margin 2, aligned left with an indent of 5, leaves 100 - 4 - 5 = 91 px. The
        // indent counts on the side the text is aligned to, so a centred text loses nothing to it.
        QRect room = l->contentsRect();
        const int m = l->margin();
        room.adjust(m, m, -m, -m);
        if (l->indent() > 0)
            room.adjust(l->alignment() & Qt::AlignLeft ? l->indent() : 0, 0,
                        l->alignment() & Qt::AlignRight ? -l->indent() : 0, 0);
        QSize need;
        // An AutoText label decides by the same mightBeRichText test whether to read its text as
        // HTML.
        const bool rich = l->textFormat() == Qt::RichText ||
                          (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(l->font());
            // A QTextDocument has a margin by default, which would be counted as text.
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            if (l->wordWrap()) {
                doc.setTextWidth(room.width());
                // Even when wrapped, a word that cannot be broken may be wider than the room;
                // idealWidth then exceeds the text width, and needs reports it. Rounding up keeps
                // a fraction of a pixel from being lost.
                need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
            } else {
                need = doc.size().toSize();
            }
        } else {
            int flags = Qt::TextExpandTabs | int(l->alignment());
            if (l->wordWrap())
                flags |= Qt::TextWordWrap;
            if (l->buddy())
                flags |= Qt::TextShowMnemonic;
            // QLabel treats an ampersand as an access key only when it has a buddy. "&Name" is
            // then measured as "Name"; without a buddy the ampersand is drawn and counts as part
            // of the width.
            const QString shown = l->buddy() ? plainCaption(text) : text;
            // With TextWordWrap the text breaks at the width of room, so a long text shows up here
            // as height. Only the size is used; the position is worked out below.
            need = QFontMetrics(l->font()).boundingRect(room, flags, shown).size();
        }
        needs(l, text, need, room.size());
        // Where the text lies in the label, in window coordinates: no parent cuts it off.
        const QRect at = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                             need.boundedTo(room.size()), room)
                             .translated(l->mapTo(m_window, QPoint(0, 0)));
        // Kept in window coordinates for checkTouch. The size was limited to the room, so a text
        // that is too long, already reported by needs, does not reach beyond its label here.
        m_textRects.insert(l, at);
        // Two pixels at the top and bottom may be hidden without a finding. Of a text 13 px high,
        // the middle 9 have to be in view.
        const QRect core = at.adjusted(0, kLineSlack, 0, -kLineSlack);
        if ((core & visiblePart(l, m_window)) != core)
            report(l, text, QStringLiteral("is cut off by the edge of its page"));
    }

    // Takes the room from the style, so the frame of a push button or the mark of a check box is
    // already off it. Other kinds of button, such as tool buttons, have only their font and place
    // checked.
    void checkButton(QAbstractButton *b)
    {
        const QString text = b->text();
        checkFont(b, text);
        checkInside(b, text);
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        int pad = kButtonPad;
        if (qobject_cast<QCheckBox *>(b)) {
            element = QStyle::SE_CheckBoxContents;
            pad = 0;
        } else if (qobject_cast<QRadioButton *>(b)) {
            element = QStyle::SE_RadioButtonContents;
            pad = 0;
        } else if (!qobject_cast<QPushButton *>(b)) {
            return;
        }
        const QRect room = b->style()->subElementRect(element, &opt, b);
        const QFontMetrics fm(b->font());
        // The rectangle is far larger than a caption needs, so it does not limit the measurement.
        // TextShowMnemonic leaves the access key's ampersand out of the width.
        QSize need = fm.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextShowMnemonic, text).size();
        // A push button's icon stands beside its text: a 40 px caption with a 16 px icon needs 40
        // + 16 + 4, and with the padding of 3 on both sides 66 px.
        if (!opt.icon.isNull() && element == QStyle::SE_PushButtonContents)
            need.rwidth() += opt.iconSize.width() + 4;
        needs(b, text, QSize(need.width() + 2 * pad, need.height()), room.size());
    }

    // Goes through all items, not just the current one, since another choice must fit the same
    // field.
    void checkCombo(QComboBox *c)
    {
        checkFont(c, c->currentText());
        checkInside(c, c->currentText());
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        // The style works out the edit field from these options, so they have to match the combo
        // box before subControlRect is asked.
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        for (int i = 0; i < c->count(); ++i) {
            const QString text = c->itemText(i);
            // An item of 40 px with a 16 px icon needs 40 + 2 + 16 + 4 = 62 px.
            int need = fm.horizontalAdvance(text) + 2;
            if (!c->itemIcon(i).isNull())
                need += c->iconSize().width() + 4;
            if (need > field.width())
                report(c, text,
                       QStringLiteral("item %1 needs %2 px, the box has %3 px")
                           .arg(i)
                           .arg(need)
                           .arg(field.width()));
        }
    }

    void checkList(QListView *v)
    {
        // Icon mode lays its items out in a grid, so the width of the viewport is not the room of
        // a single item.
        if (v->viewMode() != QListView::ListMode || !v->model())
            return;
        // The font belongs to the whole list, so the finding carries an empty text.
        checkFont(v, QString());
        QStyleOptionViewItem opt;
        opt.initFrom(v->viewport());
        opt.font = v->font();
        opt.widget = v;
        const int icon = v->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, v);
        // A view without an icon size of its own falls back to the style's small icon size, and
        // the delegate has to be told the same to reserve the right room.
        opt.decorationSize = v->iconSize().isValid() ? v->iconSize() : QSize(icon, icon);
        opt.showDecorationSelected = true;
        const int room = v->viewport()->width();
        for (int row = 0; row < v->model()->rowCount(v->rootIndex()); ++row) {
            const QModelIndex index = v->model()->index(row, v->modelColumn(), v->rootIndex());
            // The delegate's size hint covers its own margins and decoration as well as the text.
            const int need = v->itemDelegateForIndex(index)->sizeHint(opt, index).width();
            if (need > room)
                report(v, index.data().toString(),
                       QStringLiteral("row %1 needs %2 px, the list has %3 px")
                           .arg(row)
                           .arg(need)
                           .arg(room));
        }
    }

    // A view with columns: every header caption and every cell shows whole in its column.
    void checkTree(QTreeView *v)
    {
        QAbstractItemModel *model = v->model();
        if (!model)
            return;
        checkFont(v, QString());
        QHeaderView *header = v->header();
        for (int column = 0; column < model->columnCount(v->rootIndex()); ++column) {
            if (header->isSectionHidden(column))
                continue;
            // The same section width is the room for the caption and for the cells below it. When
            // the header is hidden, only the cells are measured.
            const int room = header->sectionSize(column);
            if (!header->isHidden()) {
                QStyleOptionHeader opt;
                opt.initFrom(header);
                opt.section = column;
                opt.text = model->headerData(column, Qt::Horizontal).toString();
                opt.fontMetrics = QFontMetrics(header->font());
                const int need = header->style()
                                     ->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(),
                                                        header)
                                     .width();
                if (need > room)
                    report(v, opt.text,
                           QStringLiteral("column %1's caption needs %2 px, has %3 px")
                               .arg(column)
                               .arg(need)
                               .arg(room));
            }
            QStyleOptionViewItem opt;
            opt.initFrom(v->viewport());
            opt.font = v->font();
            opt.widget = v;
            opt.decorationSize = v->iconSize();
            // Covers the rows directly under the root index.
            for (int row = 0; row < model->rowCount(v->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, column, v->rootIndex());
                const int need = v->itemDelegateForIndex(index)->sizeHint(opt, index).width();
                // A cell the layout fixes too narrow shows its whole text as its tool tip.
                if (need > room && index.data(Qt::ToolTipRole) != index.data())
                    report(v, index.data().toString(),
                           QStringLiteral("row %1 column %2 needs %3 px, has %4 px")
                               .arg(row)
                               .arg(column)
                               .arg(need)
                               .arg(room));
            }
        }
    }

    void checkLineEdit(QLineEdit *e)
    {
        const QString text = e->text();
        checkFont(e, text);
        checkInside(e, text);
        // The frame counts on both sides: a field 100 px wide with a frame of 2 and no text
        // margins leaves 100 - 4 - 4 = 92 px.
        const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QMargins m = e->textMargins();
        // The line edit keeps 2 pixels on each side of its text.
        const int room = e->width() - 2 * frame - m.left() - m.right() - 4;
        needs(e, text, QSize(QFontMetrics(e->font()).horizontalAdvance(text), 0), QSize(room, 0));
    }

    void checkTabs(RegisterHeader *h)
    {
        QWidget *window = h->parentWidget() ? h->parentWidget()->window() : nullptr;
        if (!window)
            return;
        const QList<RegisterPage *> pages = window->findChildren<RegisterPage *>();
        const int n = RegisterCount(window);
        if (n <= 0)
            return;
        // Tabs share one cell width, so the captions are all held against the same number.
        const double cell = TabStrip::cellWidth(h->width(), n);
        QFont font = h->font();
        font.setPixelSize(designPixels(9));
        font.setBold(true); // the selected tab is bold, and any tab can be selected
        const QFontMetrics fm(font);
        for (RegisterPage *p : pages) {
            // Indexes count from 0: with two tabs, pages 0 and 1 are measured and higher ones
            // passed over.
            if (p->index() >= n)
                continue;
            const QString caption = TabStrip::pageCaption(p).text;
            if (caption.isEmpty())
                continue;
            // A caption of 60 px needs 68 with the padding on both sides. The cell is rounded down
            // for the comparison, so 126.7 counts as 126.
            const int need = fm.horizontalAdvance(caption) + 2 * kTabPad;
            if (need > int(cell))
                report(h, caption,
                       QStringLiteral("tab %1 needs %2 px, has %3 px")
                           .arg(p->index())
                           .arg(need)
                           .arg(int(cell)));
        }
    }

    // Takes each pair once, as j starts after i, so an overlap gives one finding, told from the
    // control that comes first in the list.
    void checkOverlaps(const QList<QWidget *> &controls)
    {
        for (qsizetype i = 0; i < controls.size(); ++i) {
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QWidget *a = controls[i], *b = controls[j];
                // A control inside another, such as a button in a group box, covers it by design
                // of the layout.
                if (holds(a, b) || holds(b, a))
                    continue;
                const QRect both = visiblePart(a, m_window) & visiblePart(b, m_window);
                if (both.isEmpty()) {
                    // Either of the two may be the label, so both ways round are tried.
                    checkTouch(a, b);
                    checkTouch(b, a);
                    continue;
                }
                if (isShadow(a, b))
                    continue;
                report(a, shownText(a),
                       QStringLiteral("overlaps %1 \"%2\" by %3x%4 px")
                           .arg(name(b), oneLine(shownText(b)))
                           .arg(both.width())
                           .arg(both.height()));
            }
        }
    }

    // A label's text keeps a little room from the controls beside it.
    void checkTouch(const QWidget *label, const QWidget *other)
    {
        // Texts side by side are spaced by their glyphs' own bearings.
        if (qobject_cast<const QLabel *>(other))
            return;
        // Only labels with text have an entry, so for other controls this ends here.
        const auto at = m_textRects.constFind(label);
        if (at == m_textRects.constEnd())
            return;
        // Widens the text sideways only. If its last pixel is at x 99, a control that starts at
        // 101 touches it and one that starts at 102 does not.
        const QRect near = at->adjusted(-kTouch, 0, kTouch, 0);
        if (!(near & visiblePart(other, m_window)).isEmpty())
            report(label, shownText(label),
                   QStringLiteral("touches %1 \"%2\"").arg(name(other), oneLine(shownText(other))));
    }

    // The shadow of a label: the same text, the same size, a few pixels aside.
    static bool isShadow(const QWidget *a, const QWidget *b)
    {
        auto *la = qobject_cast<const QLabel *>(a);
        auto *lb = qobject_cast<const QLabel *>(b);
        if (!la || !lb || la->text() != lb->text() || la->size() != lb->size())
            return false;
        const QPoint d = la->mapToGlobal(QPoint(0, 0)) - lb->mapToGlobal(QPoint(0, 0));
        // An offset of 3 px on both axes still passes as a shadow; 4 px on either makes it an
        // overlap.
        return std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3;
    }

    // Gives the raw text, access key ampersand included, and an empty string for controls without
    // one single caption, such as lists.
    static QString shownText(const QWidget *w)
    {
        if (auto *l = qobject_cast<const QLabel *>(w))
            return l->text();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            return b->text();
        if (auto *c = qobject_cast<const QComboBox *>(w))
            return c->currentText();
        if (auto *e = qobject_cast<const QLineEdit *>(w))
            return e->text();
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            return g->title();
        return QString();
    }

    QWidget *m_window;
    QString m_windowName;
    QString m_page;
    QStringList m_findings;
    // Filled by checkLabel and read by checkTouch. The keys are borrowed widgets, good for as long
    // as the window's children live.
    QHash<const QWidget *, QRect> m_textRects;
};

} // namespace

QStringList TextFit::check(QWidget *window, const QString &windowName, const QString &page)
{
    // A fresh Checker for each call keeps findings and text places from carrying over to the next
    // page.
    return Checker(window, windowName, page).run();
}

QString TextFit::controlName(const QWidget *w, const QWidget *window)
{
    QStringList path;
    // Walks up from the control and puts each name in front, so the path reads from the outside
    // in. A button "OK" in a "picBody" inside "Page" comes out as "Page/OK"; a widget without a
    // name is shown by its class.
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        if (p->objectName() == QLatin1String("picBody"))
            continue;
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                               : p->objectName());
    }
    const QRect r = inWindow(w, window);
    return path.join(QLatin1Char('/')) +
           QStringLiteral(" at %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QStringList TextFit::designFamilies()
{
    QStringList out;
    for (const char *face :
         {"Tahoma", "MS Sans Serif", "Arial", "Courier New", "DejaVu Sans", "DejaVu Serif"}) {
        // Asks which family the design font really resolves to here. Two faces can end up as the
        // same installed family, which is then listed once.
        const QString family = QFontInfo(designFont(QString::fromLatin1(face), 8.25)).family();
        if (!out.contains(family))
            out << family;
    }
    return out;
}
