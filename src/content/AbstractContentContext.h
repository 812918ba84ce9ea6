#pragma once

#include "content/GraphicStateStack.h"
#include "engine/PrimitiveWriter.h"
#include "engine/ResourcesDictionary.h"
#include "engine/Status.h"

#include <string>
#include <vector>

namespace kestrel {

class IUsedFont;

// Writes the operators of a content stream; the derived contexts bind it to a page or a form.
class AbstractContentContext {
public:
    virtual ~AbstractContentContext() = default;

    // Graphics state
    void q();
    Status Q();
    void cm(double a, double b, double c, double d, double e, double f);
    void w(double width);
    void J(int lineCap);
    void j(int lineJoin);
    void M(double miterLimit);
    void d(const std::vector<double>& dashArray, double phase);
    void gs(const std::string& resourceName);
    // Colour
    void RG(double r, double g, double b);
    void rg(double r, double g, double b);
    void k(double c, double m, double y, double black);
    // Paths
    void m(double x, double y);
    void l(double x, double y);
    void c(double x1, double y1, double x2, double y2, double x3, double y3);
    void h();
    void S();
    void f();
    void fStar();
    void B();
    void BStar();
    void n();
    // XObjects
    void Do(const std::string& resourceName);
    // Text
    void BT();
    void ET();
    void Tc(double spacing);
    void Tw(double spacing);
    void Tr(int mode);
    void Td(double x, double y);
    void Tm(double a, double b, double c, double d, double e, double f);
    void Tf(const std::string& fontResourceName, double size);
    // Marked content: the tag and properties go first through WriteRaw.
    void BDC();
    void EMC();

    void SelectFont(IUsedFont* font, double size);
    Status ShowText(const std::string& utf8);
    void WriteRaw(const std::string& bytes);

    GraphicStateStack& GraphicStates() { return graphicStates_; }
    virtual ResourcesDictionary& Resources() = 0;

protected:
    // Makes sure a stream is open and the primitive writer is bound to it.
    virtual void EnsureStream() = 0;
    PrimitiveWriter writer_;

private:
    void StartOperator(bool text = false);
    Status WriteTextCommandWithDirectGlyphSelection(const std::vector<std::vector<uint32_t>>& glyphs,
                                                    const std::string& utf8);

    GraphicStateStack graphicStates_;
};

} // namespace kestrel
