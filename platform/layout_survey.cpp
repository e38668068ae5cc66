#include "platform/layout_survey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <algorithm>

#include "platform/detail/window_impl.h"
#include "platform/window.h"

namespace platform::harness {

namespace {

std::optional<ControlKind> KindOf(const QWidget* w)
{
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
    const int around = l->width() - l->contentsRect().width();
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    c.captionNeeds.cx = widest + around;
    // The lines the label breaks its text into at its width, one line pitch
    // of the text layout apart; the last one needs only the font's height.
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
    const int pitch = fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, QStringLiteral("X")).height();
    const int height = fm.boundingRect(QRect(0, 0, l->contentsRect().width(), 1 << 20), flags, text).height();
    const int lines = std::max(1, (height + pitch / 2) / pitch);
    c.captionNeeds.cy = (lines - 1) * pitch + fm.height() + (l->height() - l->contentsRect().height());
}

void MeasureButton(const QAbstractButton* b, ShownControl& c)
{
    const QString shown = WithoutMnemonics(b->text());
    if (shown.isEmpty())
        return;
    c.caption = detail::FromQString(shown);
    const QStyle* style = b->style();
    int extra = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    if (qobject_cast<const QCheckBox*>(b))
        extra = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
    else if (qobject_cast<const QRadioButton*>(b))
        extra = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
    c.captionNeeds.cx = QFontMetrics(b->font()).horizontalAdvance(shown) + extra;
}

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
        QStringList names;
        for (int i = 0; i < t->count(); ++i)
            names << WithoutMnemonics(t->tabText(i));
        c.caption = detail::FromQString(names.join(QStringLiteral(" | ")));
        // Every tab at its full size: a narrower bar shows scroll arrows or cuts names.
        c.captionNeeds.cx = t->sizeHint().width();
    }
}

}  // namespace

ShownLayout SurveyShownControls(Window& window)
{
    ShownLayout layout;
    QWidget* top = window.Impl() ? window.Impl()->widget.data() : nullptr;
    if (!top)
        return layout;
    layout.client = Size{top->width(), top->height()};
    for (QWidget* w : top->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant id = w->property(detail::kControlIdProperty);
        Window* owner = detail::WindowFromWidget(w, false);
        if ((!id.isValid() && !owner) || w->isHidden() || w->isWindow())
            continue;
        ShownControl c;
        c.id = id.isValid() ? id.toInt() : owner->GetId();
        c.kind = KindOf(w);
        if (auto* l = qobject_cast<const QLabel*>(w))
            c.framed = l->frameShape() != QFrame::NoFrame;
        const QRect g = w->geometry();
        c.rect = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        MeasureCaption(w, c);
        layout.controls.push_back(std::move(c));
    }
    return layout;
}

}  // namespace platform::harness
