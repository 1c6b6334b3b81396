#include "exchange/mail/GMimeSupport.h"

namespace qel::gmime {

namespace {

// Lives until the program ends, so GMime is set up once and torn down once.
struct Library {
    Library() { g_mime_init(); }
    ~Library() { g_mime_shutdown(); }
};

} // namespace

void ensureInitialised()
{
    static Library library;
}

Ref<GMimeStream> streamFromBytes(const QByteArray& bytes)
{
    return Ref<GMimeStream>(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QByteArray bytesOf(GMimeStream* memoryStream)
{
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memoryStream));
    if (!array)
        return {};
    return QByteArray(reinterpret_cast<const char*>(array->data), static_cast<qsizetype>(array->len));
}

} // namespace qel::gmime
