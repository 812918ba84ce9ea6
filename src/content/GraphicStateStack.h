#pragma once

#include "engine/Status.h"

#include <string>
#include <vector>

namespace kestrel {

class IUsedFont;

struct GraphicState {
    IUsedFont* currentFont = nullptr;
    double currentFontSize = 0;
    std::string writtenFontName;
    double writtenFontSize = 0;
};

// The states saved by "q"; starts with one default state that cannot be popped.
class GraphicStateStack {
public:
    GraphicStateStack() : states_(1) {}
    void Push() { states_.push_back(states_.back()); }
    Status Pop();
    GraphicState& Current() { return states_.back(); }
    size_t Depth() const { return states_.size(); }

private:
    std::vector<GraphicState> states_;
};

} // namespace kestrel
