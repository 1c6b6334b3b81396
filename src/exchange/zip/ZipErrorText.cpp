#include "exchange/zip/ZipErrorText.h"

#include <zip.h>

namespace qel::exchange {

QString zipErrorText(int code)
{
    switch (code) {
    case ZIP_ER_OK: return QStringLiteral("kein Fehler");
    case ZIP_ER_MULTIDISK: return QStringLiteral("Archive über mehrere Datenträger werden nicht unterstützt");
    case ZIP_ER_RENAME: return QStringLiteral("die temporäre Datei kann nicht umbenannt werden");
    case ZIP_ER_CLOSE: return QStringLiteral("die Datei kann nicht geschlossen werden");
    case ZIP_ER_SEEK: return QStringLiteral("Fehler beim Positionieren in der Datei");
    case ZIP_ER_READ: return QStringLiteral("Lesefehler");
    case ZIP_ER_WRITE: return QStringLiteral("Schreibfehler");
    case ZIP_ER_CRC: return QStringLiteral("Prüfsummenfehler, die Daten sind beschädigt");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("das Archiv ist schon geschlossen");
    case ZIP_ER_NOENT: return QStringLiteral("die Datei gibt es nicht");
    case ZIP_ER_EXISTS: return QStringLiteral("die Datei gibt es schon");
    case ZIP_ER_OPEN: return QStringLiteral("die Datei kann nicht geöffnet werden");
    case ZIP_ER_TMPOPEN: return QStringLiteral("die temporäre Datei kann nicht angelegt werden");
    case ZIP_ER_ZLIB: return QStringLiteral("die gepackten Daten sind beschädigt");
    case ZIP_ER_MEMORY: return QStringLiteral("nicht genug Arbeitsspeicher");
    case ZIP_ER_CHANGED: return QStringLiteral("der Eintrag wurde geändert");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("das Packverfahren wird nicht unterstützt");
    case ZIP_ER_EOF: return QStringLiteral("die Datei endet vorzeitig");
    case ZIP_ER_INVAL: return QStringLiteral("ungültige Angabe");
    case ZIP_ER_NOZIP: return QStringLiteral("die Datei ist kein ZIP-Archiv");
    case ZIP_ER_INTERNAL: return QStringLiteral("interner Fehler beim Lesen des Archivs");
    case ZIP_ER_INCONS: return QStringLiteral("das ZIP-Archiv ist beschädigt (seine Verzeichnisangaben widersprechen sich)");
    case ZIP_ER_REMOVE: return QStringLiteral("die Datei kann nicht gelöscht werden");
    case ZIP_ER_DELETED: return QStringLiteral("der Eintrag wurde gelöscht");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("die Verschlüsselung wird nicht unterstützt");
    case ZIP_ER_RDONLY: return QStringLiteral("das Archiv ist schreibgeschützt");
    case ZIP_ER_NOPASSWD: return QStringLiteral("das Archiv ist verschlüsselt");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("falsches Kennwort für das Archiv");
#ifdef ZIP_ER_OPNOTSUPP
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("der Vorgang wird nicht unterstützt");
#endif
#ifdef ZIP_ER_INUSE
    case ZIP_ER_INUSE: return QStringLiteral("die Datei wird schon verwendet");
#endif
#ifdef ZIP_ER_TELL
    case ZIP_ER_TELL: return QStringLiteral("Fehler beim Ermitteln der Position in der Datei");
#endif
#ifdef ZIP_ER_COMPRESSED_DATA
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("die gepackten Daten sind ungültig");
#endif
#ifdef ZIP_ER_CANCELLED
    case ZIP_ER_CANCELLED: return QStringLiteral("der Vorgang wurde abgebrochen");
#endif
    default: return QStringLiteral("Fehler im ZIP-Archiv (Nummer %1)").arg(code);
    }
}

QString zipErrorText(const zip_error_t* error)
{
    return zipErrorText(error ? zip_error_code_zip(error) : ZIP_ER_INTERNAL);
}

} // namespace qel::exchange
