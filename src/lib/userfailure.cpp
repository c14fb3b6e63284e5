/*
 * Picks the sentence a user sees for a failure. An exception is sorted by its ClassifiedError
 * kind, and just the status or result code is taken from it; its what() text is not used.
 */
#include "lib/userfailure.h"

#include "lib/failurekind.h"

QString userStatusText(long httpStatus)
{
    return QStringLiteral("服务出错（%1），请稍后重试").arg(httpStatus);
}

QString userRefusalText(const QString &resultCode)
{
    return QStringLiteral("服务拒绝了请求（结果码 %1）").arg(resultCode);
}

QString userFailureText(const std::exception &error)
{
    // The pointer form of the cast gives null for other exceptions instead of throwing, and they
    // get the general sentence.
    const auto *classified = dynamic_cast<const ClassifiedError *>(&error);
    if (!classified)
        return QStringLiteral("操作失败，请重试");
    switch (classified->kind()) {
    case FailureKind::Transport:
        return QStringLiteral("网络连接失败，请检查网络后重试");
    case FailureKind::InvalidAnswer:
        return QStringLiteral("服务应答无效，请稍后重试");
    case FailureKind::HttpStatus:
        return QStringLiteral("服务出错（%1），请稍后重试").arg(classified->detail());
    case FailureKind::Refused:
        return userRefusalText(classified->detail());
    case FailureKind::Cancelled:
        return QStringLiteral("已取消");
    case FailureKind::LocalRefusal:
    case FailureKind::Other:
        break;
    }
    return QStringLiteral("操作失败，请重试");
}
