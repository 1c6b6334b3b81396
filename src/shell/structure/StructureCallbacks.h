#pragma once

#include <QString>
#include <functional>

namespace qel::structure {

// How the structure adaption reports while it works: lines for the result log (shown when
// the user asked for verbose output) and the position of the progress bar.
struct StructureCallbacks {
    std::function<void(const QString& line)> log;
    std::function<void(int position, int maximum)> progress;

    void line(const QString& text) const
    {
        if (log)
            log(text);
    }
    void step(int position, int maximum) const
    {
        if (progress)
            progress(position, maximum);
    }
};

} // namespace qel::structure
