
/*
 * Turns the outcome of a run into the text, title and icon the user sees, and builds the message
 * for a refused start. Completion runs get the fixed completion title and every other operation
 * the title the caller passes in; success uses the information icon and each other status the
 * exclamation icon.
 */
#include "numbrook/core.h"

namespace numbrook {
namespace {

const QString kCompletionTitle = QStringLiteral("Corvenna");

QString cannotWrite(const QString& file, const QString& reason) {
    return QStringLiteral("无法写入文件“%1”：%2").arg(file, reason);
}

QString cannotRead(const QString& file, const QString& reason) {
    return QStringLiteral("无法读取文件“%1”：%2").arg(file, reason);
}

}  // namespace

UserMessage messageFor(const RunResult& result, const QString& applicationTitle) {
    const bool completion = result.operation == Operation::Completion;
    const QString& title = completion ? kCompletionTitle : applicationTitle;
    switch (result.status) {
        case RunStatus::Completed:
            return {completion ? QStringLiteral("处理完毕！") : QStringLiteral("数据生成完毕！"),
                    title, MessageIcon::Information};
        case RunStatus::ReachedZero:
            // The count is result.written, the numbers put out before the stop.
            return {QStringLiteral("数据已递减到零，生成在此停止：共写入 %1 个号码。")
                        .arg(result.written),
                    title, MessageIcon::Exclamation};
        // Both shuffle failures report itemsNeeded, the count that had to be held at once; only
        // the wording of the cause differs.
        case RunStatus::TooLargeToShuffle:
            return {
                QStringLiteral("打乱顺序需要同时保存全部 %1 个号码，超出了可用内存，未生成文件。"
                               "请减小生成数量或单条复制。")
                    .arg(result.itemsNeeded),
                title, MessageIcon::Exclamation};
        case RunStatus::OutOfMemory:
            return {QStringLiteral("打乱顺序需要同时保存全部 %1 个号码，内存不足，未生成文件。"
                                   "请减小生成数量或单条复制。")
                        .arg(result.itemsNeeded),
                    title, MessageIcon::Exclamation};
        case RunStatus::ReadFailed:
            return {cannotRead(result.file, result.reason), title, MessageIcon::Exclamation};
        case RunStatus::WriteFailed:
            return {cannotWrite(result.file, result.reason), title, MessageIcon::Exclamation};
    }
    // Reached only for a status value outside the listed cases; it gives a default-constructed
    // message.
    return {};
}

UserMessage rejectedStartMessage(Mode mode, const QString& applicationTitle) {
    // IMEI mode names the decimal digits; every other mode names the sixteen hexadecimal
    // characters.
    return {mode == Mode::Imei ? QStringLiteral("请输入0123456789之内的数！")
                               : QStringLiteral("请输入0123456789ABCDEF之内的字符！"),
            applicationTitle, MessageIcon::Exclamation};
}

}  // namespace numbrook
