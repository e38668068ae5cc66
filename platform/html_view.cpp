#include "platform/html_view.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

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
        const bool utf8 = bytes.left(2048).toLower().contains("charset=utf-8");
        QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1252");
        return QVariant(QString(decoder(bytes)));
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier)) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            e->accept();
            return;
        }
        QTextBrowser::keyPressEvent(e);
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
