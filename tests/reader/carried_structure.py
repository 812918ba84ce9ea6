#!/usr/bin/python3
"""Compares what a split or merged PDF holds beyond its pages with its sources, as pikepdf reads them.

    carried_structure.py split SOURCE FIRST LAST OUTPUT     (FIRST, LAST: 0-based, inclusive)
    carried_structure.py merge OUTPUT SOURCE...

Prints one line per difference and exits 1 when there is any, 0 otherwise. Checked: the page count,
every link of every page (a link whose target page came along leads to that page's copy, the others to
no page), the outline (the items whose page came along, at their pages, under one item per source when
several were merged), page labels, the fully qualified names of the form fields whose widgets came
along, the embedded files, and the XMP metadata, /Lang and /ViewerPreferences of the first source.
"""
import os
import sys

import pikepdf


def page_numbers(pdf):
    return {page.obj.objgen: index for index, page in enumerate(pdf.pages)}


def named_destination(pdf, name):
    root = pdf.Root
    if isinstance(name, pikepdf.Name) and "/Dests" in root:
        return root.Dests.get(name)
    if "/Names" in root and "/Dests" in root.Names:
        tree = pikepdf.NameTree(root.Names.Dests)
        key = str(name)
        return tree[key] if key in tree else None
    return None


def target_page(pdf, numbers, destination):
    """The page index a destination (array, dictionary, name or string) leads to, or None."""
    if isinstance(destination, (pikepdf.Name, pikepdf.String)):
        destination = named_destination(pdf, destination)
    if isinstance(destination, pikepdf.Dictionary):
        destination = destination.get("/D")
    if not isinstance(destination, pikepdf.Array) or len(destination) == 0:
        return None
    page = destination[0]
    if isinstance(page, pikepdf.Dictionary):
        return numbers.get(page.objgen)
    return None


def destination_of(holder):
    destination = holder.get("/Dest")
    action = holder.get("/A")
    if destination is None and isinstance(action, pikepdf.Dictionary) and action.get("/S") == "/GoTo":
        destination = action.get("/D")
    return destination


def links(pdf):
    """For every page, the target page of each link in /Annots order (None: it leads to no page)."""
    numbers = page_numbers(pdf)
    result = []
    for page in pdf.pages:
        targets = []
        for annot in page.obj.get("/Annots", []):
            if annot.get("/Subtype") == "/Link":
                targets.append(target_page(pdf, numbers, destination_of(annot)))
        result.append(targets)
    return result


def outline(pdf):
    """(depth, title, target page, acts) of every outline item, in order; acts tells an item with an
    action that needs no page (a web link, a named action such as "next page")."""
    numbers = page_numbers(pdf)
    items = []

    def walk(level, depth):
        for item in level:
            destination = item.destination
            action = item.action
            acts = destination is None and action is not None and action.get("/S") != "/GoTo"
            if destination is None and action is not None and not acts:
                destination = action.get("/D")
            page = target_page(pdf, numbers, destination) if destination is not None else None
            items.append((depth, str(item.title), page, acts))
            walk(item.children, depth + 1)

    with pdf.open_outline() as tree:
        walk(tree.root, 0)
    return items


def labels(pdf):
    if "/PageLabels" not in pdf.Root:
        return None
    return [str(page.label) for page in pdf.pages]


def fields(pdf):
    """The fully qualified field names, with the page indices of their widgets."""
    widget_pages = {}
    for index, page in enumerate(pdf.pages):
        for annot in page.obj.get("/Annots", []):
            widget_pages[annot.objgen] = index
    found = {}

    def walk(field, parent_name):
        name = parent_name
        if "/T" in field:
            name = (parent_name + "." if parent_name else "") + str(field.T)
        if field.get("/Subtype") == "/Widget":
            found.setdefault(name, set()).add(widget_pages.get(field.objgen))
        for kid in field.get("/Kids", []):
            walk(kid, name)
        if "/Kids" not in field and field.get("/Subtype") != "/Widget":
            found.setdefault(name, set())

    form = pdf.Root.get("/AcroForm")
    for field in form.get("/Fields", []) if form is not None else []:
        walk(field, "")
    return found


def attachments(pdf):
    return sorted(pdf.attachments.keys())


def document_entries(pdf):
    root = pdf.Root
    return {
        "XMP": "/Metadata" in root,
        "Lang": str(root.Lang) if "/Lang" in root else None,
        "ViewerPreferences": "/ViewerPreferences" in root,
    }


class Report:
    def __init__(self):
        self.differences = []

    def expect(self, what, got, wanted):
        if got != wanted:
            self.differences.append(f"{what}: got {got!r}, wanted {wanted!r}")


def expected_links(source_links, first, last, offset):
    """The link targets a range of a source should have in the output."""
    return [[target - first + offset if target is not None and first <= target <= last else None
             for target in page] for page in source_links[first:last + 1]]


def expected_outline(items, first, last, offset, depth_shift):
    """The outline items of a source kept for pages first..last: those leading into the range or
    acting without a page, and the items above them (with no page when theirs is outside)."""
    def inside(page, acts):
        return acts or (page is not None and first <= page <= last)

    kept = []
    for index, (depth, title, page, acts) in enumerate(items):
        below = False
        for later_depth, _, later_page, later_acts in items[index + 1:]:
            if later_depth <= depth:
                break
            below = below or inside(later_page, later_acts)
        if inside(page, acts) or below:
            leads = page is not None and first <= page <= last
            kept.append((depth + depth_shift, title, page - first + offset if leads else None, acts))
    return kept


def expected_fields(source_fields, first, last, every_page):
    """Fields with a widget on the pages taken; every field when every page is taken."""
    kept = {}
    for name, pages in source_fields.items():
        if every_page:
            kept[name] = pages
        inside = {page - first for page in pages if page is not None and first <= page <= last}
        if inside:
            kept[name] = inside
    return kept


def check_split(source_path, first, last, output_path):
    source = pikepdf.open(source_path)
    output = pikepdf.open(output_path)
    report = Report()
    report.expect("pages", len(output.pages), last - first + 1)
    report.expect("links", links(output), expected_links(links(source), first, last, 0))
    report.expect("outline", outline(output), expected_outline(outline(source), first, last, 0, 0))
    source_labels = labels(source)
    report.expect("page labels", labels(output), source_labels[first:last + 1] if source_labels else None)
    every_page = first == 0 and last == len(source.pages) - 1
    report.expect("fields", fields(output), expected_fields(fields(source), first, last, every_page))
    report.expect("embedded files", attachments(output), attachments(source))
    report.expect("document entries", document_entries(output), document_entries(source))
    return report


def renamed_from(name):
    top, dot, rest = name.partition(".")
    base, dash, suffix = top.rpartition("-")
    return (base if dash and suffix.isdigit() and int(suffix) >= 2 else top) + dot + rest


def title_of(pdf, path):
    info = pdf.trailer.get("/Info")
    title = str(info.Title) if info is not None and "/Title" in info else ""
    return title if title else os.path.basename(path)


def check_merge(output_path, source_paths):
    output = pikepdf.open(output_path)
    sources = [pikepdf.open(path) for path in source_paths]
    report = Report()
    wanted_links, wanted_outline, wanted_labels, wanted_fields = [], [], [], []
    offset = 0
    several = len(sources) > 1
    for path, source in zip(source_paths, sources):
        count = len(source.pages)
        wanted_links += expected_links(links(source), 0, count - 1, offset)
        if several:
            wanted_outline.append((0, title_of(source, path), offset, False))
        wanted_outline += expected_outline(outline(source), 0, count - 1, offset, 1 if several else 0)
        source_labels = labels(source)
        wanted_labels += source_labels if source_labels else [str(n + 1) for n in range(count)]
        for name, pages in fields(source).items():
            wanted_fields.append((name, sorted(page + offset for page in pages)))
        offset += count
    if not any(outline(source) for source in sources):
        wanted_outline = []
    report.expect("pages", len(output.pages), offset)
    report.expect("links", links(output), wanted_links)
    report.expect("outline", outline(output), wanted_outline)
    any_labels = any(labels(source) for source in sources)
    report.expect("page labels", labels(output), wanted_labels if any_labels else None)
    # Fields whose names clash are renamed at the top level ("name-2"); each keeps its widgets' pages.
    got_fields = sorted((renamed_from(name), sorted(pages)) for name, pages in fields(output).items())
    report.expect("fields", got_fields, sorted(wanted_fields))
    report.expect("embedded files", attachments(output), attachments(sources[0]))
    report.expect("document entries", document_entries(output), document_entries(sources[0]))
    return report


def main(arguments):
    if len(arguments) == 5 and arguments[0] == "split":
        report = check_split(arguments[1], int(arguments[2]), int(arguments[3]), arguments[4])
    elif len(arguments) >= 3 and arguments[0] == "merge":
        report = check_merge(arguments[1], arguments[2:])
    else:
        print(__doc__)
        return 2
    for difference in report.differences:
        print(difference)
    return 1 if report.differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
