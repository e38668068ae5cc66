/*
 * Builds the toolkit widgets that stand in for dialog controls, turns their signals into
 * notification and scroll codes for a target window, and reads, writes and finds them afterwards.
 * A control is first created from its kind and style bits, then wired with its id; signals raised
 * while it is being created therefore reach nobody. Two dynamic properties on the widget carry
 * what later calls need: the group start, written at creation, and the control id, written at
 * wiring. The radio button grouping needs both, the lookup by id only the second. Text crosses the
 * border with CR LF line ends on the program's side and LF inside multi-line edits.
 */
#include "platform/detail/native_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <set>

#include "platform/detail/ruler_slider.h"
#include "platform/detail/window_impl.h"
#include "platform/messages.h"

namespace platform::detail {


namespace {

// Set on every created control, whatever its kind, and read back when a radio button looks for the
// ends of its group.
constexpr const char* kGroupProperty = "zelvoxGroupStart";

QString CrLfToLf(const std::string& s)
{
    // Only the pair is replaced: a lone CR or LF passes through unchanged.
    QString q = ToQString(s);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

// Windows of this layer answer notifications through SendCommand of their table.
void Notify(Window* target, int id, int code)
{
    // The signal handlers hold target as a plain pointer, and a control may still signal when that
    // window has gone, so liveness is checked at each notification before anything of target is
    // touched.
    if (IsLive(target))
        OnTheProgramsSide(target->Impl()->widget, [&] { target->DispatchOwnCommand(id, code); });
}

// An auto radio button that the user checks unchecks the others of its group:
// the radio buttons between the nearest group starts around it.
void UncheckGroupSiblings(QRadioButton* chosen)
{
    // Siblings are taken in the order of the parent's child list, so that order decides which
    // buttons belong together. Example: A (group start), B, C, D (group start), E with C chosen:
    // first walks from 2 down to 0, last stops at 3, and A and B are unchecked while D and E stay
    // as they are.
    QWidget* parent = chosen->parentWidget();
    if (!parent)
        return;
    QList<QWidget*> siblings;
    // Children without a control id, such as helper widgets, are passed over. The chosen button
    // has its id by now, since wiring sets it before connecting the click.
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->property(kControlIdProperty).isValid())
            siblings << w;
    const int at = int(siblings.indexOf(chosen));
    int first = at;
    // Stops on the group start itself, which is a member of the group; with no start before the
    // button, the group reaches back to the first control.
    while (first > 0 && !siblings[first]->property(kGroupProperty).toBool())
        --first;
    // The search begins after the chosen button, because that button may itself be a group start
    // and must not end its own group.
    int last = at + 1;
    while (last < siblings.size() && !siblings[last]->property(kGroupProperty).toBool())
        ++last;
    // Other kinds of control within the range are skipped. setChecked does not emit clicked, so
    // the siblings send no BN_CLICKED of their own.
    for (int i = first; i < last; ++i)
        if (auto* r = qobject_cast<QRadioButton*>(siblings[i]); r && r != chosen)
            r->setChecked(false);
}

void SendScroll(Window* target, QAbstractSlider* bar, int code)
{
    if (!IsLive(target))
        return;
    Window* barWindow = WindowFromWidget(bar, false);
    const ResponseTable& t = target->Responses();
    // The bar's orientation picks the handler; where the target has set none for that axis, the
    // scroll is dropped.
    const ResponseTable::ScrollFn& fn =
        bar->orientation() == Qt::Vertical ? t.VScrollHandler() : t.HScrollHandler();
    // While an action is being signalled, sliderPosition already holds the new place but value()
    // still the old one, so the handler must be given the former.
    if (fn)
        RunGuarded(target, [&] { fn(code, bar->sliderPosition(), barWindow); });
}

}  // namespace

// The listed faces, compared without regard to case, and an empty name are mapped to one family;
// any other name is passed on as written. A size of zero or less becomes 8 points, as the toolkit
// accepts only positive sizes.
QFont DialogFont(const std::string& face, int points)
{
    QString family = ToQString(face);
    const QString lower = family.toLower();
    if (lower == "ms shell dlg" || lower == "ms shell dlg 2" || lower == "ms sans serif" ||
        lower == "microsoft sans serif" || lower == "tahoma" || lower == "arial" || lower.isEmpty())
        family = QStringLiteral("Liberation Sans");
    QFont f(family);
    f.setPointSize(points > 0 ? points : 8);
    return f;
}

// The parent given here owns the new widget. The result has no control id yet, so neither
// FindNativeControl nor the radio grouping sees it until WireNotifications has run.
QWidget* CreateNativeControl(ControlKind kind, std::uint32_t style, const std::string& text, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (kind) {
    case ControlKind::Static: {
        auto* l = new QLabel(ToQString(text), parent);
        // Centring wins when both the centre and the right bit are set.
        l->setAlignment((style & kAlignCenter ? Qt::AlignHCenter : style & kAlignRight ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignTop);
        l->setWordWrap(true);
        if (style & kBorder)
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        w = l;
        break;
    }
    case ControlKind::BitmapStatic: {
        auto* l = new QLabel(parent);
        bool ok = false;
        // For this kind the text is the decimal number of a bitmap: "12" looks up bitmap 12. Text
        // that is no number, or a number that is not registered, leaves the label empty.
        const int bitmapId = QString::fromStdString(text).toInt(&ok);
        if (ok)
            if (const ImageResource* img = resources_registry::FindBitmap(bitmapId)) {
                QPixmap pm;
                pm.loadFromData(img->bytes.data(), uint(img->bytes.size()));
                l->setPixmap(pm);
            }
        w = l;
        break;
    }
    case ControlKind::Edit:
        if (style & kMultiLine) {
            auto* e = new QPlainTextEdit(parent);
            e->setLineWrapMode(style & kAutoHScroll ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            e->setReadOnly(style & kReadOnly);
            e->setPlainText(CrLfToLf(text));
            w = e;
        } else {
            auto* e = new QLineEdit(ToQString(text), parent);
            e->setReadOnly(style & kReadOnly);
            e->setMaxLength(32767);
            if (style & kPassword)
                e->setEchoMode(QLineEdit::Password);
            if (style & kAlignRight)
                e->setAlignment(Qt::AlignRight);
            w = e;
        }
        break;
    case ControlKind::PushButton: {
        auto* b = new QPushButton(ToQString(text), parent);
        b->setDefault(style & kDefault);
        w = b;
        break;
    }
    case ControlKind::CheckBox:
        w = new QCheckBox(ToQString(text), parent);
        break;
    case ControlKind::RadioButton: {
        auto* r = new QRadioButton(ToQString(text), parent);
        r->setAutoExclusive(false);  // groups may be left all unchecked
        w = r;
        break;
    }
    case ControlKind::GroupBox:
        w = new QGroupBox(ToQString(text), parent);
        break;
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        // Multiple selection takes precedence when both selection bits are set.
        l->setSelectionMode(style & kMultipleSel   ? QAbstractItemView::MultiSelection
                            : style & kExtendedSel ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
        // A sorted list places each added item itself (ListBox::AddString),
        // ignoring case as the platform's sorted lists do.
        l->setProperty("zelvoxSorted", bool(style & kSort));
        w = l;
        break;
    }
    case ControlKind::ComboBox: {
        auto* c = new QComboBox(parent);
        c->setEditable(!(style & kDropDownList));
        // Without this, pressing Enter in an editable box would add the typed text to its list.
        c->setInsertPolicy(QComboBox::NoInsert);
        if (style & kSort)
            c->model()->sort(0);
        w = c;
        break;
    }
    case ControlKind::ScrollBar:
        w = new QScrollBar(style & kVertical ? Qt::Vertical : Qt::Horizontal, parent);
        static_cast<QScrollBar*>(w)->setRange(0, 100);
        break;
    case ControlKind::Slider:
        w = new RulerSlider(style & kVertical ? Qt::Vertical : Qt::Horizontal, parent);
        break;
    case ControlKind::NoteTab:
        w = new QTabBar(parent);
        break;
    case ControlKind::ProgressBar: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        w = p;
        break;
    }
    }
    // Recorded for all kinds, since a control that is no radio button can also end the group
    // before it.
    w->setProperty(kGroupProperty, bool(style & kGroup));
    if (style & kDisabled)
        w->setEnabled(false);
    // Only these passive kinds lose the focus; other controls without the tab stop bit keep the
    // toolkit's focus policy.
    if (!(style & kTabStop) && (kind == ControlKind::Static || kind == ControlKind::GroupBox ||
                                kind == ControlKind::BitmapStatic || kind == ControlKind::ProgressBar))
        w->setFocusPolicy(Qt::NoFocus);
    return w;
}

// The kind must be the one the control was created with, because most cases cast without a check.
// The control is the context of each connection, so the connections end with it; target is not
// covered by that and is checked when a signal arrives.
void WireNotifications(QWidget* control, ControlKind kind, int id, Window* target)
{
    control->setProperty(kControlIdProperty, id);
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
        QObject::connect(static_cast<QAbstractButton*>(control), &QAbstractButton::clicked, control,
                         [target, id] { Notify(target, id, BN_CLICKED); });
        break;
    case ControlKind::RadioButton: {
        auto* r = static_cast<QRadioButton*>(control);
        QObject::connect(r, &QAbstractButton::clicked, control, [r, target, id] {
            // With auto-exclusion off, a click on a checked button unchecks it, so it is checked
            // again here. The whole group is settled before the notification, and the handler
            // reads the final state.
            r->setChecked(true);
            UncheckGroupSiblings(r);
            Notify(target, id, BN_CLICKED);
        });
        break;
    }
    case ControlKind::Edit:
        // One kind has two widget classes, depending on the multi-line bit. textChanged also fires
        // for changes made by the program, so SetNativeText can cause EN_CHANGE.
        if (auto* e = qobject_cast<QPlainTextEdit*>(control))
            QObject::connect(e, &QPlainTextEdit::textChanged, control, [target, id] { Notify(target, id, EN_CHANGE); });
        else if (auto* l = qobject_cast<QLineEdit*>(control))
            QObject::connect(l, &QLineEdit::textChanged, control, [target, id] { Notify(target, id, EN_CHANGE); });
        break;
    case ControlKind::ListBox: {
        auto* l = static_cast<QListWidget*>(control);
        QObject::connect(l, &QListWidget::itemSelectionChanged, control, [target, id] { Notify(target, id, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, control, [target, id] { Notify(target, id, LBN_DBLCLK); });
        break;
    }
    case ControlKind::ComboBox: {
        auto* c = static_cast<QComboBox*>(control);
        // activated comes only from the user's choice, even when the same item is picked again;
        // selecting an item from the program sends no CBN_SELCHANGE.
        QObject::connect(c, &QComboBox::activated, control, [target, id] { Notify(target, id, CBN_SELCHANGE); });
        QObject::connect(c, &QComboBox::editTextChanged, control, [target, id] { Notify(target, id, CBN_EDITCHANGE); });
        break;
    }
    case ControlKind::ScrollBar:
    case ControlKind::Slider: {
        auto* s = static_cast<QAbstractSlider*>(control);
        QObject::connect(s, &QAbstractSlider::actionTriggered, control, [s, target](int action) {
            switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: SendScroll(target, s, SB_LINEDOWN); break;
            case QAbstractSlider::SliderSingleStepSub: SendScroll(target, s, SB_LINEUP); break;
            case QAbstractSlider::SliderPageStepAdd: SendScroll(target, s, SB_PAGEDOWN); break;
            case QAbstractSlider::SliderPageStepSub: SendScroll(target, s, SB_PAGEUP); break;
            case QAbstractSlider::SliderToMinimum: SendScroll(target, s, SB_TOP); break;
            case QAbstractSlider::SliderToMaximum: SendScroll(target, s, SB_BOTTOM); break;
            case QAbstractSlider::SliderMove: SendScroll(target, s, SB_THUMBTRACK); break;
            default: break;
            }
        });
        // Letting go of the handle sends the final position first and the end of the scroll after
        // it. Line and page steps send no SB_ENDSCROLL from here.
        QObject::connect(s, &QAbstractSlider::sliderReleased, control, [s, target] {
            SendScroll(target, s, SB_THUMBPOSITION);
            SendScroll(target, s, SB_ENDSCROLL);
        });
        break;
    }
    case ControlKind::NoteTab:
        // Fires for a tab switched by the program as well as by the user.
        QObject::connect(static_cast<QTabBar*>(control), &QTabBar::currentChanged, control,
                         [target, id] { Notify(target, id, TCN_SELCHANGE); });
        break;
    default:
        break;
    }
}

// The first matching class decides. A label showing a bitmap loses it and shows the words instead;
// a child widget of none of these classes, such as a list, is left unchanged.
void SetNativeText(QWidget* c, const std::string& text)
{
    if (auto* e = qobject_cast<QPlainTextEdit*>(c))
        e->setPlainText(CrLfToLf(text));
    else if (auto* l = qobject_cast<QLineEdit*>(c))
        l->setText(ToQString(text));
    else if (auto* s = qobject_cast<QLabel*>(c))
        s->setText(ToQString(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(ToQString(text));
    else if (auto* g = qobject_cast<QGroupBox*>(c))
        g->setTitle(ToQString(text));
    else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        // A box that is not editable can only select an existing item; when none matches, findText
        // gives -1 and the selection is cleared.
        if (cb->isEditable())
            cb->setEditText(ToQString(text));
        else
            cb->setCurrentIndex(cb->findText(ToQString(text)));
    } else if (c->isWindow())
        c->setWindowTitle(ToQString(text));
}

std::string GetNativeText(const QWidget* c)
{
    if (auto* e = qobject_cast<const QPlainTextEdit*>(c)) {
        // Reverses the conversion made on the way in: "a\r\nb" is held as "a\nb" and comes back as
        // "a\r\nb".
        QString t = e->toPlainText();
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return FromQString(t);
    }
    if (auto* l = qobject_cast<const QLineEdit*>(c))
        return FromQString(l->text());
    if (auto* s = qobject_cast<const QLabel*>(c))
        return FromQString(s->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(c))
        return FromQString(b->text());
    if (auto* g = qobject_cast<const QGroupBox*>(c))
        return FromQString(g->title());
    if (auto* cb = qobject_cast<const QComboBox*>(c))
        return FromQString(cb->currentText());
    return FromQString(c->windowTitle());
}

int FindItemCyclic(int count, int startAfter, const std::function<bool(int)>& matches)
{
    if (count <= 0)
        return -1;
    // A start outside the list counts as the last item, so the search begins at item 0. With 5
    // items and startAfter 3 the order is 4, 0, 1, 2, 3: the start item is tried last, and each
    // item once.
    const int from = startAfter < 0 || startAfter >= count ? count - 1 : startAfter;
    for (int k = 1; k <= count; ++k) {
        const int i = (from + k) % count;
        if (matches(i))
            return i;
    }
    return -1;
}

QWidget* FindNativeControl(QWidget* w, int id)
{
    if (!w)
        return nullptr;
    // Searches nested children too, and the first match wins. The validity test matters for id 0,
    // since a widget without the property would otherwise read as 0.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const QVariant v = c->property(kControlIdProperty);
        if (v.isValid() && v.toInt() == id)
            return c;
    }
    return nullptr;
}

}  // namespace platform::detail
