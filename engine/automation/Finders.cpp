/*
 * Walks a node tree depth first and returns the nodes that satisfy a predicate, in drawing order.
 * findAll and findFirst both go through search, which settles the root and its visibility once
 * before collect recurses; findText is a findFirst with its own predicate. The recursion shares
 * one output vector, which doubles as the stop signal when just the first match is wanted.
 */
#include "automation/Driver.h"
#include "scene/Director.h"
#include "scene/Node.h"

namespace stage::automation {
namespace {

// Drawing order: children below z 0 come before their parent, the rest after it.
void collect(Node* node, const std::function<bool(Node*)>& match, bool includeHidden, bool firstOnly,
             std::vector<Node*>& out) {
    // A hidden node cuts off its whole subtree, so descendants that are themselves visible are not
    // reported either.
    if (!includeHidden && !node->isVisible()) return;
    std::vector<Node*> children = node->sortedChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(children[i], match, includeHidden, firstOnly, out);
        // A non-empty out means a deeper call has matched; returning at each level unwinds the
        // whole recursion.
        if (firstOnly && !out.empty()) return;
    }
    if (match(node)) {
        out.push_back(node);
        if (firstOnly) return;
    }
    for (; i < children.size(); ++i) {
        collect(children[i], match, includeHidden, firstOnly, out);
        if (firstOnly && !out.empty()) return;
    }
}

std::vector<Node*> search(const std::function<bool(Node*)>& match, Node* root, bool includeHidden,
                          bool firstOnly) {
    std::vector<Node*> out;
    if (!root) root = Director::getInstance()->getRunningScene();
    if (!root || !match) return out;
    if (!includeHidden && !root->isVisibleOnStage()) return out;
    collect(root, match, includeHidden, firstOnly, out);
    return out;
}

}  // namespace

std::vector<Node*> findAll(const std::function<bool(Node*)>& match, Node* root, bool includeHidden) {
    return search(match, root, includeHidden, false);
}

Node* findFirst(const std::function<bool(Node*)>& match, Node* root, bool includeHidden) {
    std::vector<Node*> found = search(match, root, includeHidden, true);
    // The front is the match drawn earliest, so where matches overlap it is the one underneath.
    return found.empty() ? nullptr : found.front();
}

Node* findText(const std::string& text, Node* root, bool includeHidden) {
    return findFirst(
        [&text](Node* node) {
            NodeInfo info;
            node->describe(info);
            return info.text && *info.text == text;
        },
        root, includeHidden);
}

Vec2 centreOf(const Node* node) {
    if (!node) return Vec2();
    Rect r = node->worldBounds();
    // Bounds at (10, 20) of size 100 by 40 give (60, 40).
    return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

}  // namespace stage::automation
