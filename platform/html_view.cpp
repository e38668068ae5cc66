#include "platform/html_view.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>
#include <memory>

#include "platform/detail/window_impl.h"

namespace platform {

namespace {

// Reads HTML pages as Windows-1252 (the program's file format) unless the
// page declares UTF-8, and scrolls to the end on Ctrl+End like the other
// views of the program.
class ReportBrowser : public QTextBrowser {
public:
    explicit ReportBrowser(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenExternalLinks(true);  // web links go to the desktop browser
        setOpenLinks(true);
        // Table cells keep their numbers and words whole; a table wider than
        // the view scrolls sideways (also with a style sheet that says nothing).
        document()->setDefaultStyleSheet(QStringLiteral("td, th { white-space: nowrap; }"));
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::HtmlResource || !name.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        QFile file(name.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QVariant();
        const QByteArray bytes = file.readAll();
        if (IsPlainTextFile(name))
            return QVariant(PlainTextAsPage(bytes));
        const bool utf8 = bytes.left(2048).toLower().contains("charset=utf-8");
        QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1252");
        return QVariant(WithoutLineBreaksClosingBlocks(decoder(bytes)));
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier)) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            e->accept();
            return;
        }
        // Back to the page a link left, as in a browser.
        if ((e->key() == Qt::Key_Left && (e->modifiers() & Qt::AltModifier)) || e->key() == Qt::Key_Backspace) {
            backward();
            e->accept();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
        QAction* back = new QAction(QStringLiteral("Back"), menu.get());
        back->setEnabled(isBackwardAvailable());
        connect(back, &QAction::triggered, this, &QTextBrowser::backward);
        menu->insertAction(menu->actions().value(0), back);
        menu->insertSeparator(menu->actions().value(1));
        menu->exec(e->globalPos());
    }

private:
    // The run's text files are plain text: shown as they are, line by line.
    static bool IsPlainTextFile(const QUrl& name)
    {
        return name.path().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    }

    static QString PlainTextAsPage(const QByteArray& bytes)
    {
        // Valid UTF-8 is read as such, anything else as Windows-1252.
        QStringDecoder utf8("UTF-8");
        QString text = utf8(bytes);
        if (utf8.hasError())
            text = QStringDecoder("windows-1252")(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.remove(QChar('\r'));
        return QStringLiteral("<html><body><pre>") + text.toHtmlEscaped() + QStringLiteral("</pre></body></html>");
    }

    // A line break that ends a table cell, heading, paragraph or list item
    // adds no empty line in a browser, while the text engine would show one
    // (a report table row twice as tall). The file keeps its bytes; only the
    // shown page leaves such breaks out.
    static QString WithoutLineBreaksClosingBlocks(QString page)
    {
        static const QRegularExpression closingBreak(
            QStringLiteral("<br\\s*/?>(\\s*</(?:td|th|h[1-6]|p|li|div)\\s*>)"),
            QRegularExpression::CaseInsensitiveOption);
        return page.replace(closingBreak, QStringLiteral("\\1"));
    }
};

ReportBrowser* BrowserOf(const Window& w)
{
    return static_cast<ReportBrowser*>(w.Impl()->widget.data());
}

// A page that is not there leaves the view empty.
void Load(ReportBrowser* browser, const std::string& url, bool again)
{
    const QUrl target(QString::fromStdString(url));
    if (target.isLocalFile() && !QFile::exists(target.toLocalFile())) {
        browser->clear();
        return;
    }
    if (again && browser->source() == target)
        browser->reload();
    else
        browser->setSource(target, QTextDocument::HtmlResource);
}

}  // namespace

HtmlView::HtmlView(Window* parent, int id, const std::string& url) : Window(parent, url, id), url_(url) {}

void HtmlView::CreateNative(Window* nativeParent)
{
    QWidget* parentWidget = nativeParent ? nativeParent->Impl()->widget.data() : nullptr;
    auto* browser = new ReportBrowser(parentWidget);
    Impl()->Attach(browser);
    if (!url_.empty())
        Load(browser, url_, false);
}

void HtmlView::Navigate(const std::string& url)
{
    url_ = url;
    if (ReportBrowser* browser = BrowserOf(*this))
        Load(browser, url, true);
}

std::string HtmlView::PlainText() const
{
    const ReportBrowser* browser = BrowserOf(*this);
    return browser ? browser->toPlainText().toStdString() : std::string();
}

void HtmlView::ScrollToEnd()
{
    if (ReportBrowser* browser = BrowserOf(*this))
        browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
}

bool HtmlView::ScrollsSideways() const
{
    const ReportBrowser* browser = BrowserOf(*this);
    return browser && browser->horizontalScrollBar()->maximum() > 0;
}

bool HtmlView::AtEnd() const
{
    const ReportBrowser* browser = BrowserOf(*this);
    return browser && browser->verticalScrollBar()->value() == browser->verticalScrollBar()->maximum();
}

}  // namespace platform
