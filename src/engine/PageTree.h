#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <memory>
#include <vector>

namespace kestrel {

class ObjectsContext;

// The page tree, grown upward: leaves of at most ten pages, nodes of at most ten children.
class PageTree {
public:
    static constexpr size_t kMaxKids = 10;

    explicit PageTree(ObjectsContext& objects) : objects_(objects) {}
    ~PageTree();

    // The leaf that receives the next page (its number is taken when the leaf is made).
    ObjectId LeafForNextPage();
    void AddPage(ObjectId page);
    size_t PageCount() const { return pageCount_; }
    ObjectId RootId() const;
    // Writes every node, children before parents.
    Status Write();
    void Reset();

private:
    struct Node {
        Node* parent = nullptr;
        ObjectId id = 0;
        bool leaf = true;
        std::vector<ObjectId> pages;
        std::vector<std::unique_ptr<Node>> children;
        size_t KidCount() const { return leaf ? pages.size() : children.size(); }
    };

    Node* AddSibling(Node* full);
    Node* Root() const;
    Status WriteNode(const Node& node, size_t& count);

    ObjectsContext& objects_;
    std::unique_ptr<Node> root_;
    Node* currentLeaf_ = nullptr;
    size_t pageCount_ = 0;
};

} // namespace kestrel
