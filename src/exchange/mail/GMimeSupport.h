#pragma once

// GLib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <QByteArray>

#include <memory>

// Small helpers around GMime for the composer and the parser; not for use elsewhere.
namespace qel::gmime {

// Initialises GMime on first use; it is shut down when the program ends.
void ensureInitialised();

struct ObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Owns one reference of a GObject (message, part, stream, parser, ...).
template <typename T>
using Ref = std::unique_ptr<T, ObjectUnref>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using CString = std::unique_ptr<char, GFree>;

// A memory stream holding a copy of the bytes.
Ref<GMimeStream> streamFromBytes(const QByteArray& bytes);
// The bytes written into a memory stream so far.
QByteArray bytesOf(GMimeStream* memoryStream);

} // namespace qel::gmime
