/*
 * Turns a value into a 64-character digest; the install id is hashed along, so equal values differ
 * between install ids.
 */
#include "tavlo/services/password_hash.h"

#include <QCryptographicHash>

namespace tavlo {

QString passwordHash(const QString& value, const QString& installId)
{
    const QByteArray text = QByteArray(kPasswordPepper) + value.toUtf8() + ':' + installId.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

} // namespace tavlo
