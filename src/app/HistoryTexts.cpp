/*
 * Turns the numbers and paths of recorded runs into the text the History window shows.
 */
#include "app/HistoryTexts.h"

#include <QDateTime>
#include <algorithm>

#include "app/Bytes.h"
#include "console/RunModel.h"

namespace vesk::app {

QString timeText(std::int64_t ms) {
    return ms < 0 ? QString() : QString::fromStdString(console::elapsedText(ms));
}

QString dateText(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
}

QString fileName(const std::string& path) {
    const QString text = fromBytes(path);
    // Both slashes count, whichever comes last. With neither, both searches give -1 and mid(0)
    // keeps the whole name.
    return text.mid(std::max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
}

}  // namespace vesk::app
