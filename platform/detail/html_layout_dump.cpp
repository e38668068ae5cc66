/*
 * Walks text documents in the order given and writes their laid-out state as plain text.
 * LayoutDump goes block by block, takes places and sizes from each document's layout, and hands
 * the block, character, cell and table formats to FormatText, which has ValueText spell out each
 * property. Nothing is kept between calls.
 */
#include "platform/detail/html_layout_dump.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QColor>
#include <QPen>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextLength>
#include <QTextTable>

namespace platform::detail {

namespace {

// Lists call this again for each item: fixed lengths of 50 and 70 print as
// [length(1,50),length(1,70)].
QString ValueText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QBrush: {
        const QBrush brush = value.value<QBrush>();
        return QStringLiteral("brush(%1,%2)").arg(brush.color().name(QColor::HexArgb)).arg(int(brush.style()));
    }
    case QMetaType::QColor:
        return value.value<QColor>().name(QColor::HexArgb);
    case QMetaType::QPen: {
        const QPen pen = value.value<QPen>();
        return QStringLiteral("pen(%1,%2,%3)").arg(pen.color().name(QColor::HexArgb)).arg(pen.widthF()).arg(int(pen.style()));
    }
    case QMetaType::QTextLength: {
        const QTextLength length = value.value<QTextLength>();
        return QStringLiteral("length(%1,%2)").arg(int(length.type())).arg(length.rawValue());
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << ValueText(item);
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    default:
        break;
    }
    // This list type has no QMetaType constant to switch on, so it is compared by its registered
    // type.
    if (value.metaType() == QMetaType::fromType<QList<QTextLength>>()) {
        QStringList items;
        for (const QTextLength& length : value.value<QList<QTextLength>>())
            items << ValueText(QVariant::fromValue(length));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    const QString text = value.toString();
    // A value without a string form still leaves a trace, its type's name; an empty string prints
    // as QString for the same reason.
    return text.isEmpty() && value.isValid() ? QString::fromLatin1(value.typeName()) : text;
}

// A format's properties, without the index of its object (which counts the
// objects of one document).
QString FormatText(const QTextFormat& format)
{
    QStringList items;
    const QMap<int, QVariant> properties = format.properties();
    // QMap iterates in key order, so equal formats give equal text however they were built. Keys
    // are in hex: a top margin of 12 prints as 1030=12.
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() != QTextFormat::ObjectIndex)
            items << QString::number(it.key(), 16) + QLatin1Char('=') + ValueText(it.value());
    }
    return items.join(QLatin1Char(' '));
}

}  // namespace

QString LayoutDump(const std::vector<std::pair<const QTextDocument*, qreal>>& documents, QSizeF pageSize)
{
    QString dump = QStringLiteral("page %1 x %2\n").arg(pageSize.width()).arg(pageSize.height());
    for (const auto& [doc, top] : documents) {
        const QAbstractTextDocumentLayout* layout = doc->documentLayout();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // The layout counts from its own document's top; with top 100, a block at 8 prints as
            // 108.
            const QRectF r = layout->blockBoundingRect(block).translated(0, top);
            // The text goes in last, so that a %1 inside it is not taken for a placeholder by a
            // later arg.
            dump += QStringLiteral("block %1 %2 %3 %4 |%5|\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(block.text());
            if (const QTextLayout* lines = block.layout()) {
                for (int i = 0; i < lines->lineCount(); ++i) {
                    const QTextLine line = lines->lineAt(i);
                    // Line places are relative to their block and are not moved by top; the start
                    // counts from the block's first character.
                    dump += QStringLiteral("  line %1 %2 %3 %4 from %5 length %6\n")
                                .arg(line.x()).arg(line.y()).arg(line.naturalTextWidth()).arg(line.height())
                                .arg(line.textStart()).arg(line.textLength());
                }
            }
            dump += QStringLiteral("  format %1\n").arg(FormatText(block.blockFormat()));
            dump += QStringLiteral("  char %1\n").arg(FormatText(block.charFormat()));
            // Null outside a table; inside nested ones it is the innermost. Each block of a cell
            // repeats the cell's line.
            if (QTextTable* table = QTextCursor(block).currentTable()) {
                const QTextTableCell cell = table->cellAt(block.position());
                dump += QStringLiteral("  cell %1 %2 of %3 x %4 |%5| table |%6|\n")
                            .arg(cell.row()).arg(cell.column()).arg(table->rows()).arg(table->columns())
                            .arg(FormatText(cell.format()), FormatText(table->format()));
            }
            // An empty block has no fragments, so the char line above is all that shows its
            // character format.
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                dump += QStringLiteral("  |%1| %2\n").arg(fragment.text(), FormatText(fragment.charFormat()));
            }
        }
    }
    return dump;
}

}  // namespace platform::detail
