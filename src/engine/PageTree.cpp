/*
 * Builds the page tree while pages arrive and writes it at the end. Pages go into the current
 * leaf; when that is full, a sibling is made, and full ancestors get siblings in the same way up
 * to a new root. Object numbers are taken when nodes are made, so pages can refer to their leaf,
 * and children to their parent, before either is written.
 */
#include "engine/PageTree.h"

#include "engine/ObjectsContext.h"

namespace kestrel {

PageTree::~PageTree() = default;

void PageTree::Reset() {
    pageCount_ = 0;
    root_.reset();
    currentLeaf_ = nullptr;
}

PageTree::Node* PageTree::Root() const {
    return root_.get();
}

ObjectId PageTree::RootId() const {
    return root_ ? root_->id : 0;
}

// Makes a new node beside a full one, growing a new root when the full node had no parent.
PageTree::Node* PageTree::AddSibling(Node* full) {
    // With ten pages per leaf, page 11 puts a new root above two leaves. At page 101 the root is
    // full as well, so the recursion adds another root and an empty inner node, which receives the
    // new leaf.
    Node* parent = full->parent;
    if (!parent) {
        auto newRoot = std::make_unique<Node>();
        newRoot->leaf = false;
        newRoot->id = objects_.NewObjectId();
        full->parent = newRoot.get();
        // Only ownership moves; the node keeps its address, so full and the parent pointers of its
        // children stay valid.
        newRoot->children.push_back(std::move(root_));
        root_ = std::move(newRoot);
        parent = root_.get();
    } else if (parent->KidCount() >= kMaxKids) {
        parent = AddSibling(parent);
    }
    auto sibling = std::make_unique<Node>();
    sibling->leaf = full->leaf;
    sibling->parent = parent;
    sibling->id = objects_.NewObjectId();
    Node* made = sibling.get();
    parent->children.push_back(std::move(sibling));
    return made;
}

// Adds no page, so repeated calls return the same leaf until AddPage fills it.
ObjectId PageTree::LeafForNextPage() {
    if (!currentLeaf_) {
        root_ = std::make_unique<Node>();
        root_->id = objects_.NewObjectId();
        currentLeaf_ = root_.get();
    } else if (currentLeaf_->pages.size() >= kMaxKids) {
        currentLeaf_ = AddSibling(currentLeaf_);
    }
    return currentLeaf_->id;
}

void PageTree::AddPage(ObjectId page) {
    ++pageCount_;
    LeafForNextPage();
    currentLeaf_->pages.push_back(page);
}

// Each child is written and closed before its parent's object is opened, so objects never nest.
// The count handed up is the number of pages below the node, not of its direct kids.
Status PageTree::WriteNode(const Node& node, size_t& count) {
    count = 0;
    std::vector<ObjectId> kids;
    if (node.leaf) {
        kids = node.pages;
        count = node.pages.size();
    } else {
        for (const auto& child : node.children) {
            size_t childCount = 0;
            if (Failed(WriteNode(*child, childCount)))
                return Status::Failure;
            count += childCount;
            kids.push_back(child->id);
        }
    }
    if (Failed(objects_.OpenIndirectObject(node.id)))
        return Status::Failure;
    DictionaryContext* dictionary = objects_.OpenDictionary();
    dictionary->WriteKey("Type");
    dictionary->PutNameValue("Pages");
    dictionary->WriteKey("Count");
    dictionary->PutIntegerValue(static_cast<long long>(count));
    dictionary->WriteKey("Kids");
    objects_.Writer().OpenArray();
    for (ObjectId kid : kids)
        objects_.PutReference(kid, 0, TokenEnd::Space);
    objects_.Writer().CloseArray(TokenEnd::NewLine);
    if (node.parent) {
        dictionary->WriteKey("Parent");
        dictionary->PutReferenceValue(node.parent->id);
    }
    const Status ended = objects_.EndDictionary(dictionary);
    objects_.CloseIndirectObject();
    return ended;
}

// With no root there is nothing to write, and that counts as success.
Status PageTree::Write() {
    if (!root_)
        return Status::Success;
    size_t count = 0;
    return WriteNode(*root_, count);
}

} // namespace kestrel
