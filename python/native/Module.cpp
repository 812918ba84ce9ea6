// The extension module kestrelpdf._native: the library's calls as the Python package uses them. Every call
// that can take long runs with the GIL released; results are (code, value) pairs, and the library's log
// lines of the thread's last call are had through take_log. Nothing here raises for a library failure:
// the Python layer turns codes into exceptions.
#include "LogLines.h"
#include "NativeReader.h"
#include "NativeWriter.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <kestrelpdf/kestrelpdf.h>

namespace py = pybind11;
using kpdfpy::NativeWriter;
using kpdfpy::PageSource;
using kpdfpy::PdfInput;
using kpdfpy::RenderedPage;
using Released = py::call_guard<py::gil_scoped_release>;

namespace {

// The bytes of any object with a contiguous buffer (bytes, bytearray, memoryview, mmap), held while a call
// reads them in place.
class Bytes {
public:
    // PyBUF_SIMPLE asks for one contiguous run of bytes. On failure Python's own error is passed
    // on, and since a constructor that throws gets no destructor call, a buffer that was not
    // obtained is not released either.
    explicit Bytes(const py::object& source) {
        if (PyObject_GetBuffer(source.ptr(), &buffer_, PyBUF_SIMPLE) != 0)
            throw py::error_already_set();
    }
    // Needs the GIL, so a Bytes must outlive any gil_scoped_release in its scope.
    ~Bytes() { PyBuffer_Release(&buffer_); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    // The view points into the Python object's memory and is valid only as long as this Bytes
    // lives.
    std::string_view View() const {
        return std::string_view(static_cast<const char*>(buffer_.buf), static_cast<size_t>(buffer_.len));
    }

private:
    Py_buffer buffer_{};
};

// A path (str) or the bytes of a PDF; the bytes are read in place while the call runs.
PdfInput Input(const py::object& source) {
    PdfInput input;
    // Only a bytes object is read as a document. Anything else is cast to a string and taken as a
    // path, and a failed cast throws.
    if (py::isinstance<py::bytes>(source)) {
        input.isPath = false;
        // This borrows the memory of the Python object, so the caller must keep source alive until
        // the call is over. The bytes object is immutable, which lets the library read it without
        // the GIL.
        input.bytes = source.cast<std::string_view>();
    } else {
        input.path = source.cast<std::string>();
    }
    return input;
}

// None becomes a null pointer and an empty password stays an empty string, so the library can tell
// them apart. The pointer belongs to the optional and must not outlive it.
const char* Password(const std::optional<std::string>& password) {
    return password ? password->c_str() : nullptr;
}

// Moves the pixels to the heap and gives them to a capsule that deletes them when the array is
// gone. Because the array gets this owner as its base, numpy uses the memory in place instead of
// copying it. A grey page of 600 by 800 pixels gets the shape (800, 600), an RGB one (800, 600,
// 3).
py::object PixelArray(RenderedPage&& page) {
    auto* pixels = new std::vector<unsigned char>(std::move(page.pixels));
    py::capsule owner(pixels, [](void* block) { delete static_cast<std::vector<unsigned char>*>(block); });
    std::vector<py::ssize_t> shape{page.height, page.width};
    if (page.channels > 1)
        shape.push_back(page.channels);
    return py::array_t<unsigned char>(shape, pixels->data(), owner);
}

// The finished document becomes a bytes object straight away: one copy of what may be a large file. No
// other thread can wait for this writer while holding the GIL (every call releases it first).
void KeepAsBytes(void* userData, const unsigned char* data, size_t length) {
    // take_bytes gave up the GIL before the call, and making the bytes object and dropping the old
    // one both need it. The document has to come in one piece, since a second call would replace
    // the first result.
    py::gil_scoped_acquire held;
    *static_cast<py::object*>(userData) = py::bytes(reinterpret_cast<const char*>(data), length);
}

void BindWriter(py::module_& module) {
    // Registered before the class so that pybind11 knows the type when it writes the signature of
    // make_pages.
    py::enum_<PageSource>(module, "PageSource")
        .value("FILES", PageSource::Files)
        .value("IMAGES", PageSource::Images)
        .value("DIBS", PageSource::Dibs);
    // No constructor is bound: Python gets a Writer from open, which gives (code, None) when the
    // library returns no writer.
    py::class_<NativeWriter>(module, "Writer")
        .def_static("open", &NativeWriter::Open, py::arg("config"), py::arg("path"), Released())
        .def_property_readonly("in_memory", &NativeWriter::InMemory)
        .def_property_readonly("released", &NativeWriter::Released)
        .def("add_page", &NativeWriter::AddPage, Released())
        .def("end_page", &NativeWriter::EndPage, Released())
        .def("rotate_page", &NativeWriter::RotatePage, Released())
        .def("add_image",
             [](NativeWriter& writer, int64_t page, const std::string& placement, const py::object& image,
                int compression, bool dib) {
                 // The buffer is taken before the GIL is released. Destruction runs in reverse, so
                 // the GIL is back when the buffer is given up.
                 const Bytes bytes(image);
                 py::gil_scoped_release released;
                 return writer.AddImage(page, placement, bytes.View(), compression, dib);
             })
        .def("add_text", &NativeWriter::AddText, Released())
        .def("add_path", &NativeWriter::AddPath, Released())
        .def("add_annotations", &NativeWriter::AddAnnotations, Released())
        .def("register_font", &NativeWriter::RegisterFont, Released())
        .def("set_text_watermark", &NativeWriter::SetTextWatermark, Released())
        .def("set_image_watermark", &NativeWriter::SetImageWatermark, Released())
        .def("remove_watermark", &NativeWriter::RemoveWatermark, Released())
        .def("new_image_watermark", &NativeWriter::NewImageWatermark, Released())
        .def("paint_watermark", &NativeWriter::PaintWatermark, Released())
        .def("free_watermark", &NativeWriter::FreeWatermark, Released())
        .def("make_pages", &NativeWriter::MakePages, Released())
        .def("cluster_error", &NativeWriter::ClusterError, Released())
        .def("end_file", &NativeWriter::EndFile, Released())
        .def("take_bytes",
             [](NativeWriter& writer) {
                 // Stays an empty bytes object if the sink is not called, so the caller gets a
                 // pair on failure too.
                 py::object bytes = py::bytes();
                 int code = PDF_OK;
                 {
                     // The inner block ends before make_tuple, which needs the GIL again.
                     py::gil_scoped_release released;
                     code = writer.TakeBytes(KeepAsBytes, &bytes);
                 }
                 return py::make_tuple(code, bytes);
             })
        .def("release", &NativeWriter::Release, Released());
}

void BindReader(py::module_& module) {
    module.def("page_count", [](const py::object& source, const std::optional<std::string>& password) {
        // The cast touches Python objects and so comes before the release. The result is made of
        // plain C++ values, which pybind11 converts after the lambda has returned and the GIL is
        // held again. The other reading lambdas keep the same order.
        const PdfInput input = Input(source);
        py::gil_scoped_release released;
        return kpdfpy::PageCount(input, Password(password));
    });
    module.def("kind", [](const py::object& source, const std::optional<std::string>& password) {
        const PdfInput input = Input(source);
        py::gil_scoped_release released;
        return kpdfpy::Kind(input, Password(password));
    });
    module.def("information", [](const py::object& source, const std::optional<std::string>& password) {
        const PdfInput input = Input(source);
        py::gil_scoped_release released;
        return kpdfpy::Information(input, Password(password));
    });
    module.def("render", [](const py::object& source, const std::optional<std::string>& password, int page,
                            double dpi, bool grey) {
        const PdfInput input = Input(source);
        // Declared outside the block because it is filled without the GIL but turned into a numpy
        // array with it.
        std::pair<int, RenderedPage> result;
        {
            py::gil_scoped_release released;
            result = kpdfpy::Render(input, Password(password), page, dpi, grey);
        }
        if (result.first != PDF_OK)
            return py::make_tuple(result.first, py::none());
        return py::make_tuple(result.first, PixelArray(std::move(result.second)));
    });
    module.def("annotations",
               [](const py::object& source, const std::optional<std::string>& password, int page) {
                   const PdfInput input = Input(source);
                   py::gil_scoped_release released;
                   return kpdfpy::Annotations(input, Password(password), page);
               });
    // The arguments are C++ strings by the time the guard releases the GIL, so no lambda is
    // needed.
    module.def("merge", &kpdfpy::Merge, Released());
    // The lambda is here to turn the optional password into the pointer that Split takes.
    module.def("split", [](const std::string& input, const std::optional<std::string>& password, int first,
                           int last, const std::string& output) {
        py::gil_scoped_release released;
        return kpdfpy::Split(input, Password(password), first, last, output);
    });
}

} // namespace

// The name must match that of the built module, since Python looks for an init function derived
// from it.
PYBIND11_MODULE(_native, module) {
    module.doc() = "The kestrelpdf C library, as the kestrelpdf package calls it.";
    // Has to be called on the thread that made the library call, because the lines are kept per
    // thread.
    module.def("take_log", &kpdfpy::TakeLogLines,
               "The library's log lines of this thread's calls since the last call that started afresh.");
    module.def("result_text", [](int code) { return std::string(PdfResultText(code)); });
    BindWriter(module);
    BindReader(module);
}
