/*
 * Measures a window's live Qt widgets, so that a layout can be checked against what is on the
 * screen. The survey walks the direct children of the window's child host, classifies each by its
 * widget class and works out the room its caption needs from font and style metrics. The other
 * functions turn widget geometry into screen coordinates and clip it by the ancestors, which tells
 * how much of a control can be seen. Nothing is kept between calls, and only BringIntoView may
 * change the window, by scrolling its page.
 */
#include "platform/layout_survey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <algorithm>

#include "platform/detail/native_controls.h"
#include "platform/detail/window_impl.h"
#include "platform/window.h"

namespace platform::harness {

namespace {

std::optional<ControlKind> KindOf(const QWidget* w)
{
    // A label holding a pixmap counts as a picture; without one it is a text, even an empty one.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->pixmap().isNull() ? ControlKind::Static : ControlKind::BitmapStatic;
    if (qobject_cast<const QCheckBox*>(w))
        return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(w))
        return ControlKind::RadioButton;
    if (qobject_cast<const QPushButton*>(w))
        return ControlKind::PushButton;
    if (qobject_cast<const QGroupBox*>(w))
        return ControlKind::GroupBox;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return ControlKind::Edit;
    if (qobject_cast<const QListWidget*>(w))
        return ControlKind::ListBox;
    if (qobject_cast<const QComboBox*>(w))
        return ControlKind::ComboBox;
    if (qobject_cast<const QScrollBar*>(w))
        return ControlKind::ScrollBar;
    if (qobject_cast<const QSlider*>(w))
        return ControlKind::Slider;
    if (qobject_cast<const QTabBar*>(w))
        return ControlKind::NoteTab;
    if (qobject_cast<const QProgressBar*>(w))
        return ControlKind::ProgressBar;
    return std::nullopt;
}

// A button's text as shown: "&&" is one ampersand, a single one marks the mnemonic.
QString WithoutMnemonics(QString text)
{
    // Pairs are set aside as a control character before the single marks go, or both halves of a
    // pair would be removed. "Save && &Exit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void MeasureLabel(const QLabel* l, ShownControl& c)
{
    const QString text = l->text();
    if (text.isEmpty() || !l->pixmap().isNull())
        return;
    c.caption = detail::FromQString(text);
    const QFontMetrics fm(l->font());
    // What the label's frame and margins take from its width; the caption needs this on top of its
    // text.
    const int around = l->width() - l->contentsRect().width();
    int widest = 0;
    // The text can break only between words, so the widest word sets the least width.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    c.captionNeeds.cx = widest + around;
    // The lines the label breaks its text into at its width, one line pitch
    // of the text layout apart; the last one needs only the font's height.
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
    // Height of a one-line layout, used below as the distance between lines.
    const int pitch = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, QStringLiteral("X")).height();
    const int height = fm.boundingRect(QRect(0, 0, l->contentsRect().width(), 1 << 20), flags, text).height();
    // Half a pitch is added so that the division rounds to the nearest line count: a height of 50
    // at a pitch of 17 gives 58 / 17 = 3 lines. At least one line is counted.
    const int lines = std::max(1, (height + pitch / 2) / pitch);
    c.captionNeeds.cy = (lines - 1) * pitch + fm.height() + (l->height() - l->contentsRect().height());
}

// Sets only the width needed; captionNeeds.cy stays 0 for buttons.
void MeasureButton(const QAbstractButton* b, ShownControl& c)
{
    const QString shown = WithoutMnemonics(b->text());
    if (shown.isEmpty())
        return;
    c.caption = detail::FromQString(shown);
    const QStyle* style = b->style();
    // The plain button margin holds unless the button is a check box or radio button, whose
    // indicator and label spacing replace it. A text 60 wide with an indicator of 13 and a spacing
    // of 6 needs 79.
    int extra = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    if (qobject_cast<const QCheckBox*>(b))
        extra = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    else if (qobject_cast<const QRadioButton*>(b))
        extra = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    c.captionNeeds.cx = QFontMetrics(b->font()).horizontalAdvance(shown) + extra;
}

// Picks the measure by widget class. Edits, lists and other kinds without a case here keep an
// empty caption and zero needs.
void MeasureCaption(const QWidget* w, ShownControl& c)
{
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        MeasureLabel(l, c);
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        MeasureButton(b, c);
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        const QString shown = WithoutMnemonics(g->title());
        if (shown.isEmpty())
            return;
        c.caption = detail::FromQString(shown);
        // The title sits between margins of 8 pixels on either side.
        c.captionNeeds.cx = QFontMetrics(g->font()).horizontalAdvance(shown + QLatin1Char(' ')) + 16;
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        if (t->count() == 0)
            return;
        // Tab names are joined into one caption, so tabs "Data" and "Plot" read "Data | Plot".
        QStringList names;
        for (int i = 0; i < t->count(); ++i)
            names << WithoutMnemonics(t->tabText(i));
        c.caption = detail::FromQString(names.join(QStringLiteral(" | ")));
        // Every tab at its full size: a narrower bar shows scroll arrows or cuts names.
        c.captionNeeds.cx = t->sizeHint().width();
    }
}

}  // namespace

// Returns an empty layout when the window has no child host. The rectangles are relative to that
// host, as is the client size.
ShownLayout SurveyShownControls(Window& window)
{
    ShownLayout layout;
    // A dialog larger than the screen holds its controls on a scroll page.
    QWidget* top = window.Impl() ? window.Impl()->ChildHost() : nullptr;
    if (!top)
        return layout;
    layout.client = Size{top->width(), top->height()};
    for (QWidget* w : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant id = w->property(detail::kControlIdProperty);
        Window* owner = detail::WindowFromWidget(w, false);
        // A child counts if it carries a control id or belongs to a Window; other widgets are
        // skipped. So are hidden ones and those that are windows of their own, whose geometry is
        // not relative to this host.
        if ((!id.isValid() && !owner) || w->isHidden() || w->isWindow())
            continue;
        ShownControl c;
        // The test above leaves owner non-null whenever the id property is missing.
        c.id = id.isValid() ? id.toInt() : owner->GetId();
        c.kind = KindOf(w);
        if (auto* l = qobject_cast<const QLabel*>(w))
            c.framed = l->frameShape() != QFrame::NoFrame;
        const QRect g = w->geometry();
        // Right and bottom are one past the last pixel. QRect::right() would give one less: left
        // 10 and width 5 end at 15 here, at 14 there.
        c.rect = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        MeasureCaption(w, c);
        layout.controls.push_back(std::move(c));
    }
    return layout;
}

namespace {

Rect ToRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Looks among the created child windows first, then among the native controls under the window's
// widget. Callers must expect null.
QWidget* NativeControl(Window& window, int id)
{
    if (Window* child = window.ChildWithId(id); child && child->IsCreated())
        return child->Impl()->widget;
    return detail::FindNativeControl(window.Impl() ? window.Impl()->widget.data() : nullptr, id);
}

// Where rect (in parent's coordinates) lies on the screen, and what the
// parent and its ancestors up to the window leave of it.
ControlInSight InSight(const QWidget* parent, const QRect& rect)
{
    // Both rectangles are in global coordinates, so ancestors with different origins can be
    // intersected.
    const QRect whole(parent->mapToGlobal(rect.topLeft()), rect.size());
    QRect view(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    // Each ancestor can cut the view further. The walk ends once the enclosing window itself has
    // been applied, or at a widget without a parent.
    for (const QWidget* a = parent; !a->isWindow() && a->parentWidget();) {
        a = a->parentWidget();
        view &= QRect(a->mapToGlobal(QPoint(0, 0)), a->size());
    }
    const QRect seen = whole & view;
    // With no overlap, seen becomes a default Rect instead of the odd edges an empty intersection
    // may have.
    return ControlInSight{ToRect(whole), ToRect(view), seen.isEmpty() ? Rect{} : ToRect(seen)};
}

// Checks one axis: the seen stretch must be the whole control or fill the whole view. A control at
// 0..500 seen through 100..300 passes with 100..300; one at 50..150 seen as 100..150 fails, since
// it would fit but is cut.
bool Spans(int seenFrom, int seenTo, int wholeFrom, int wholeTo, int viewFrom, int viewTo)
{
    return (seenFrom == wholeFrom && seenTo == wholeTo) || (seenFrom == viewFrom && seenTo == viewTo);
}

}  // namespace

// The size test comes first because a control out of sight has no seen part to compare. The axes
// are judged apart, so a control may be whole in height yet wider than the view.
bool ControlInSight::AsMuchAsFits() const
{
    return seen.Width() > 0 && seen.Height() > 0 &&
           Spans(seen.left, seen.right, whole.left, whole.right, view.left, view.right) &&
           Spans(seen.top, seen.bottom, whole.top, whole.bottom, view.top, view.bottom);
}

// Gives nothing for a window without a widget or for a child widget, as only a top-level one has a
// frame on the screen.
std::optional<WindowPlace> PlaceOnScreen(Window& topLevel)
{
    QWidget* w = topLevel.Impl() ? topLevel.Impl()->widget.data() : nullptr;
    if (!w || !w->isWindow())
        return std::nullopt;
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return WindowPlace{ToRect(w->frameGeometry()), ToRect(screen->availableGeometry()),
                       ToRect(screen->geometry())};
}

std::optional<ControlInSight> SeeControl(Window& window, int id)
{
    QWidget* c = NativeControl(window, id);
    if (!c)
        return std::nullopt;
    // A widget's geometry is relative to its direct parent, which need not be the window itself,
    // so that parent is the one to map from.
    return InSight(c->parentWidget(), c->geometry());
}

std::optional<ControlInSight> BringIntoView(Window& window, const Rect& area)
{
    QWidget* host = window.Impl() ? window.Impl()->ChildHost() : nullptr;
    if (!host)
        return std::nullopt;
    const QRect r(area.left, area.top, area.Width(), area.Height());
    // Only a window with a scroll page is scrolled; elsewhere the area is just measured where it
    // lies.
    if (window.Impl()->page)
        detail::BringPageAreaIntoView(host, r);
    // Measured after scrolling, since the host's place on the screen may have changed while r
    // stays fixed in the host's coordinates.
    return InSight(host, r);
}

}  // namespace platform::harness
