/*
 * Turns a thinned, one-pixel-wide image into a graph of nodes and edges, cleans it and reads pen
 * strokes from it. Trace builds the graph, Clean cuts spurs and joins junctions that lie close
 * together, Strokes pairs the edges that run on through each junction, and ExtendFreeEnds then
 * corrects a stroke's loose ends against the original ink. Edge e has two ends, 2e at its from
 * node and 2e + 1 at its to node, and nodes list the ends that meet there. Removed nodes and edges
 * keep their slots, so indices stay valid throughout. An edge's points start and end at the
 * centres of its nodes.
 */
#include "strokefont/generator/skeleton_graph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The eight neighbours in turn, starting at the right and going clockwise in an image whose rows
// run downwards. Odd entries are the diagonals.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};

PointF PixelCentre(int x, int y) { return {x + 0.5, y + 0.5}; }

// Self-loops shorter than this are knots of the thinning, not holes.
constexpr double kMinLoopLength = 4.0;

// Edge 3 has the ends 6 and 7; flipping the lowest bit goes from one to the other, and halving
// either gives 3.
int OtherEnd(int end) { return end ^ 1; }
int EdgeOf(int end) { return end / 2; }

void Erase(std::vector<int>& list, int value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

int CSkeletonGraph::AddNode(PointF centre, double radius) {
  nodes_.push_back(SkeletonNode{centre, radius, radius, {}, false});
  return static_cast<int>(nodes_.size()) - 1;
}

// The points must run from `from` to `to`, because PointsFrom relies on that order. An edge from a
// node to itself puts both of its ends in that node's list.
int CSkeletonGraph::AddEdge(int from, int to, std::vector<PointF> points) {
  const int e = static_cast<int>(edges_.size());
  edges_.push_back(SkeletonEdge{from, to, std::move(points), false});
  nodes_[from].ends.push_back(2 * e);
  nodes_[to].ends.push_back(2 * e + 1);
  return e;
}

int CSkeletonGraph::LiveNodeCount() const {
  return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(),
                                        [](const SkeletonNode& n) { return !n.removed; }));
}

int CSkeletonGraph::LiveEdgeCount() const {
  return static_cast<int>(std::count_if(edges_.begin(), edges_.end(),
                                        [](const SkeletonEdge& e) { return !e.removed; }));
}

// The skeleton's pixels with what tracing asks of them.
struct SkeletonPixels {
  // Both are references, so the image and the distances must outlive this object.
  const BilevelImage& skeleton;
  const std::vector<int>& distance;
  std::vector<int> neighbours;                  // per pixel, its skeleton neighbours
  std::vector<std::pair<int, int>> inRowOrder;  // the skeleton's pixels, rows top down

  SkeletonPixels(const BilevelImage& image, const std::vector<int>& distanceToPaper)
      : skeleton(image), distance(distanceToPaper), neighbours(image.ink.size(), 0) {
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        if (!image.ink[image.Index(x, y)]) continue;
        inRowOrder.emplace_back(x, y);
        for (int k = 0; k < 8; ++k)
          neighbours[image.Index(x, y)] += image.At(x + kDx[k], y + kDy[k]);
      }
  }

  bool At(int x, int y) const { return skeleton.At(x, y); }
  std::size_t Index(int x, int y) const { return skeleton.Index(x, y); }
  // A pixel that ends or joins runs: other than two neighbours.
  bool IsNode(int x, int y) const { return At(x, y) && neighbours[Index(x, y)] != 2; }
  int DistanceAt(int x, int y) const {
    // A distance list of the wrong size, such as an empty one, reads as 0 everywhere, so RadiusAt
    // falls back to 1.
    return distance.size() == skeleton.ink.size() && skeleton.Inside(x, y) ? distance[Index(x, y)]
                                                                           : 0;
  }
  double RadiusAt(int x, int y) const { return std::max(1.0, DistanceAt(x, y) - 0.5); }
  // Half the widest stroke near a pixel: the largest distance to the paper
  // within twice the pixel's own distance (a node near the end of a stroke
  // or in a corner lies closer to the paper than the stroke is wide).
  double WidestAt(int x, int y) const {
    // A distance of 3 gives a reach of 8, a window of 17 by 17 pixels.
    const int reach = 2 * DistanceAt(x, y) + 2;
    int widest = 1;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        widest = std::max(widest, DistanceAt(x + dx, y + dy));
    return widest - 0.5;
  }
  // The neighbour of (x, y) that is not (fromX, fromY), or false: the next
  // pixel of a run with two neighbours.
  bool Onward(int x, int y, int fromX, int fromY, int* nx, int* ny) const {
    for (int k = 0; k < 8; ++k) {
      const int qx = x + kDx[k], qy = y + kDy[k];
      if (At(qx, qy) && !(qx == fromX && qy == fromY)) {
        *nx = qx;
        *ny = qy;
        return true;
      }
    }
    return false;
  }
};

CSkeletonGraph CSkeletonGraph::Trace(const BilevelImage& skeleton,
                                     const std::vector<int>& distance) {
  // The order matters: runs need the node number of each node pixel, and rings are whatever the
  // runs left unvisited.
  CSkeletonGraph g;
  const SkeletonPixels pixels(skeleton, distance);
  std::vector<int> nodeOf(skeleton.ink.size(), -1);
  std::vector<std::uint8_t> visited(skeleton.ink.size(), 0);
  g.TraceNodes(pixels, nodeOf);
  g.TraceRuns(pixels, nodeOf, visited);
  g.TraceRings(pixels, visited);
  for (std::size_t e = 0; e < g.edges_.size(); ++e) {
    const SkeletonEdge& edge = g.edges_[e];
    // Three pixels in an L form a ring of length 1 + 1.41 + 1 = 3.41 and are dropped. This comes
    // before merging, since a loop's two ends would keep its node from being merged away.
    if (edge.from == edge.to && PolylineLength(edge.points) < kMinLoopLength)
      g.RemoveEdge(static_cast<int>(e));
  }
  g.MergeThroughNodes();
  return g;
}

void CSkeletonGraph::TraceNodes(const SkeletonPixels& pixels, std::vector<int>& nodeOf) {
  // Marks pixels already in the cluster whose node has no number yet, so that none is added twice.
  constexpr int kQueued = -2;
  for (const auto& [x, y] : pixels.inRowOrder) {
    if (!pixels.IsNode(x, y) || nodeOf[pixels.Index(x, y)] != -1) continue;
    // One node for each 8-connected cluster of node pixels, at its centre.
    std::vector<std::pair<int, int>> cluster{{x, y}};
    nodeOf[pixels.Index(x, y)] = kQueued;
    // The cluster grows while it is walked, hence the index instead of an iterator, which
    // emplace_back could invalidate.
    for (std::size_t i = 0; i < cluster.size(); ++i)
      for (int k = 0; k < 8; ++k) {
        const int nx = cluster[i].first + kDx[k], ny = cluster[i].second + kDy[k];
        if (pixels.IsNode(nx, ny) && nodeOf[pixels.Index(nx, ny)] == -1) {
          nodeOf[pixels.Index(nx, ny)] = kQueued;
          cluster.emplace_back(nx, ny);
        }
      }
    PointF sum;
    for (auto [px, py] : cluster) sum = sum + PixelCentre(px, py);
    const PointF centre = sum * (1.0 / static_cast<double>(cluster.size()));
    // The centre may fall between pixels or off the line, so the radius is read at the cluster
    // pixel nearest to it.
    const auto [cx, cy] = *std::min_element(cluster.begin(), cluster.end(), [&](auto a, auto b) {
      return Distance(PixelCentre(a.first, a.second), centre) <
             Distance(PixelCentre(b.first, b.second), centre);
    });
    const int node = AddNode(centre, pixels.RadiusAt(cx, cy));
    nodes_[node].widest = pixels.WidestAt(cx, cy);
    for (auto [px, py] : cluster) nodeOf[pixels.Index(px, py)] = node;
  }
}

void CSkeletonGraph::TraceRuns(const SkeletonPixels& pixels, const std::vector<int>& nodeOf,
                               std::vector<std::uint8_t>& visited) {
  for (const auto& [x, y] : pixels.inRowOrder) {
    if (!pixels.IsNode(x, y)) continue;
    const int start = nodeOf[pixels.Index(x, y)];
    for (int k = 0; k < 8; ++k) {
      int cx = x + kDx[k], cy = y + kDy[k];
      // Neighbouring node pixels share a cluster and need no edge. The visited test keeps a run
      // from being traced a second time from its far end.
      if (!pixels.At(cx, cy) || pixels.IsNode(cx, cy) || visited[pixels.Index(cx, cy)]) continue;
      // Follow the run of two-neighbour pixels to the node it reaches.
      std::vector<PointF> points{nodes_[start].centre};
      int px = x, py = y, end = -1;
      while (end < 0) {
        visited[pixels.Index(cx, cy)] = 1;
        points.push_back(PixelCentre(cx, cy));
        int nx = -1, ny = -1;
        if (!pixels.Onward(cx, cy, px, py, &nx, &ny) ||
            (!pixels.IsNode(nx, ny) && visited[pixels.Index(nx, ny)])) {
          // Nowhere new to go: the run ends here.
          points.pop_back();
          end = AddNode(PixelCentre(cx, cy), pixels.RadiusAt(cx, cy));
        } else if (pixels.IsNode(nx, ny)) {
          end = nodeOf[pixels.Index(nx, ny)];
        } else {
          px = cx;
          py = cy;
          cx = nx;
          cy = ny;
        }
      }
      points.push_back(nodes_[end].centre);
      AddEdge(start, end, std::move(points));
    }
  }
}

void CSkeletonGraph::TraceRings(const SkeletonPixels& pixels, std::vector<std::uint8_t>& visited) {
  for (const auto& [x, y] : pixels.inRowOrder) {
    if (pixels.IsNode(x, y) || visited[pixels.Index(x, y)]) continue;
    // A closed ring with no node on it: a node where it is first met.
    const int node = AddNode(PixelCentre(x, y), pixels.RadiusAt(x, y));
    std::vector<PointF> points{PixelCentre(x, y)};
    visited[pixels.Index(x, y)] = 1;
    int px = x, py = y, cx = -1, cy = -1;
    // No skeleton pixel has the coordinates -1, -1, so nothing is excluded and the first neighbour
    // found sets the direction round the ring.
    pixels.Onward(x, y, -1, -1, &cx, &cy);
    while (cx >= 0 && !(cx == x && cy == y) && !visited[pixels.Index(cx, cy)]) {
      visited[pixels.Index(cx, cy)] = 1;
      points.push_back(PixelCentre(cx, cy));
      int nx = -1, ny = -1;
      pixels.Onward(cx, cy, px, py, &nx, &ny);
      px = cx;
      py = cy;
      cx = nx;
      cy = ny;
    }
    // The first point is repeated to close the line, as the edge begins and ends at the same node.
    points.push_back(PixelCentre(x, y));
    AddEdge(node, node, std::move(points));
  }
}

void CSkeletonGraph::RemoveEdge(int edge) {
  SkeletonEdge& e = edges_[edge];
  if (e.removed) return;
  e.removed = true;
  // Both numbers are erased at both nodes, which also covers a loop. The nodes stay, even when
  // left without ends; a caller that wants a tip gone must mark it removed itself.
  for (int node : {e.from, e.to}) {
    Erase(nodes_[node].ends, 2 * edge);
    Erase(nodes_[node].ends, 2 * edge + 1);
  }
}

std::vector<PointF> CSkeletonGraph::PointsFrom(int end) const {
  const SkeletonEdge& e = edges_[EdgeOf(end)];
  std::vector<PointF> points = e.points;
  if (end % 2 == 1) std::reverse(points.begin(), points.end());
  return points;
}

// Replaces the two edges at a node by one. If edge 2 ends here (end 5) and edge 7 starts here (end
// 14), edge 2 afterwards runs from its old start to the far node of edge 7, and edge 7 is removed.
// Nothing changes when the node does not have exactly two ends.
bool CSkeletonGraph::MergeAt(int node) {
  SkeletonNode& n = nodes_[node];
  if (n.removed || n.ends.size() != 2) return false;
  const int endA = n.ends[0], endB = n.ends[1];
  const int a = EdgeOf(endA), b = EdgeOf(endB);
  if (a == b) return false;  // a ring through this node alone
  // a runs into the node, b runs out of it.
  std::vector<PointF> points = PointsFrom(OtherEnd(endA));
  const std::vector<PointF> tail = PointsFrom(endB);
  // The first point of the tail is the node's centre, which already closes the first part.
  points.insert(points.end(), tail.begin() + 1, tail.end());
  // These are the far nodes. They can be the same one, when both edges join the same pair of
  // nodes, and the result is then a loop.
  const int from = endA % 2 == 0 ? edges_[a].to : edges_[a].from;
  const int to = endB % 2 == 0 ? edges_[b].to : edges_[b].from;
  // All four old numbers go before the new ones are added, since edge a's slot is used again and
  // its ends may now lie at other nodes.
  for (int other : {from, to}) {
    Erase(nodes_[other].ends, 2 * a);
    Erase(nodes_[other].ends, 2 * a + 1);
    Erase(nodes_[other].ends, 2 * b);
    Erase(nodes_[other].ends, 2 * b + 1);
  }
  edges_[b].removed = true;
  edges_[a] = SkeletonEdge{from, to, std::move(points), false};
  nodes_[from].ends.push_back(2 * a);
  nodes_[to].ends.push_back(2 * a + 1);
  n.ends.clear();
  n.removed = true;
  return true;
}

void CSkeletonGraph::MergeThroughNodes() {
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    // A merge can leave the same node with two ends again (a chain of
    // two-edge nodes folds up one at a time).
    while (MergeAt(static_cast<int>(n))) {
    }
  }
}

// Tells whether two branches are the fork at the end of a stroke. Both must point within 80
// degrees of the way the third edge was heading, and on opposite sides of it. With onward (1, 0),
// tips at (0.6, 0.8) and (0.8, -0.6) give cross products 0.8 and -0.6, whose product is negative,
// so they pass.
bool CSkeletonGraph::IsEndFork(int node, int branchA, int branchB) const {
  // The branches run on from the third edge, to either side of its line.
  const std::vector<int>& ends = nodes_[node].ends;
  int body = -1;
  PointF a, b;
  for (int end : ends) {
    const PointF tip = Normalized(PointsFrom(end).back() - nodes_[node].centre);
    if (EdgeOf(end) == branchA)
      a = tip;
    else if (EdgeOf(end) == branchB)
      b = tip;
    else
      body = end;
  }
  if (body < 0) return false;
  // DirectionAt looks from the node into the body, so the sign is turned to get the stroke's
  // heading. Looking two widths out skips the bend near the fork.
  const PointF onward = DirectionAt(body, 2 * nodes_[node].widest) * -1.0;
  const double within80 = std::cos(80 * std::numbers::pi / 180);
  return Dot(a, onward) > within80 && Dot(b, onward) > within80 &&
         Cross(onward, a) * Cross(onward, b) <= 0;
}

int CSkeletonGraph::FarNode(int end) const {
  const SkeletonEdge& e = edges_[EdgeOf(end)];
  return end % 2 == 0 ? e.to : e.from;
}

// Lists the branches to cut at a junction as pairs of length and edge number, without changing the
// graph. Only branches with a free tip are candidates; loops and links to other junctions are not.
std::vector<std::pair<double, int>> CSkeletonGraph::SpursAt(int junction,
                                                            const SkeletonRules& rules) const {
  const SkeletonNode& node = nodes_[junction];
  // The branches that end free, with their lengths.
  std::vector<std::pair<double, int>> free;
  for (int end : node.ends) {
    const int tip = FarNode(end);
    if (tip != junction && Degree(tip) == 1)
      free.emplace_back(PolylineLength(edges_[EdgeOf(end)].points), EdgeOf(end));
  }
  std::vector<std::pair<double, int>> spurs;
  for (const auto& [length, edge] : free) {
    const SkeletonNode& tip =
        nodes_[edges_[edge].from == junction ? edges_[edge].to : edges_[edge].from];
    // Into a corner: the ink at its tip is thin, and it is short.
    const bool intoCorner = tip.radius <= rules.cornerTipRadius &&
                            length <= rules.spurFactor * node.radius + rules.spurSlack;
    // Its ink hardly reaches out of the junction's.
    const double protrusion = length + tip.radius - node.radius;
    const bool hidden = protrusion <= rules.protrusionFactor * node.widest &&
                        length <= rules.spurFactor * 2 * node.widest;
    if (intoCorner || hidden) spurs.emplace_back(length, edge);
  }
  // A stroke's end cut at a slant forks into two branches into its
  // corners, the one into the sharper corner long.
  if (node.ends.size() == 3 && spurs.size() < 2 && free.size() >= 2) {
    std::vector<std::pair<double, int>> forks;
    for (const auto& [length, edge] : free)
      if (length <= rules.forkFactor * node.widest + rules.spurSlack)
        forks.emplace_back(length, edge);
    // The pair replaces the spurs found so far: both branches go and the junction itself becomes
    // the stroke's end. Exactly two must be short enough, or it is unclear which edge is the body.
    if (forks.size() == 2 && IsEndFork(junction, forks[0].second, forks[1].second)) spurs = forks;
  }
  // A junction made of spurs alone keeps its longest branch.
  if (!spurs.empty() && spurs.size() == node.ends.size()) {
    // Pairs sort by length first, so the last is the longest. Without this step a small blot would
    // lose all its branches.
    std::sort(spurs.begin(), spurs.end());
    spurs.pop_back();
  }
  return spurs;
}

void CSkeletonGraph::PruneSpurs(const SkeletonRules& rules) {
  // Rounds: cutting spurs can leave a junction's other branches spurs.
  for (int round = 0; round < 64; ++round) {
    bool changed = false;
    for (std::size_t j = 0; j < nodes_.size(); ++j) {
      const int junction = static_cast<int>(j);
      if (nodes_[j].removed || Degree(junction) < 3) continue;
      // The list is complete before the first cut, so a junction's branches are all judged in the
      // same state.
      for (const auto& [length, edge] : SpursAt(junction, rules)) {
        const int tip = edges_[edge].from == junction ? edges_[edge].to : edges_[edge].from;
        RemoveEdge(edge);
        // A tip left without ends would otherwise come out of Strokes as a dot.
        nodes_[tip].removed = true;
        changed = true;
      }
    }
    // A junction that lost one of three branches now has two ends. Merging them gives the next
    // round the full length of the line.
    MergeThroughNodes();
    if (!changed) break;
  }
}

// Thinning can split a crossing of two strokes into two junctions with a short edge between them.
// Such a pair is drawn together into one node halfway, so that Strokes can pair all the edges at
// one place.
void CSkeletonGraph::JoinCloseJunctions(const SkeletonRules& rules) {
  bool joined = true;
  while (joined) {
    joined = false;
    for (std::size_t e = 0; e < edges_.size() && !joined; ++e) {
      const SkeletonEdge& edge = edges_[e];
      // Edges that ran beside a joined one have become loops and cannot be joined again.
      if (edge.removed || edge.from == edge.to) continue;
      const int a = edge.from, b = edge.to;
      if (Degree(a) < 3 || Degree(b) < 3) continue;
      // The limit scales with the mean radius: radii of 4 and 6 allow an edge shorter than 5 times
      // joinFactor.
      const double limit = rules.joinFactor * (nodes_[a].radius + nodes_[b].radius) / 2;
      if (PolylineLength(edge.points) >= limit) continue;
      // The edge goes first, or it would be moved along with b's ends and come back as a loop at
      // a.
      RemoveEdge(static_cast<int>(e));
      SkeletonNode& na = nodes_[a];
      SkeletonNode& nb = nodes_[b];
      na.centre = (na.centre + nb.centre) * 0.5;
      na.radius = std::max(na.radius, nb.radius);
      na.widest = std::max(na.widest, nb.widest);
      // b's edges are hung on a under their old end numbers, so just the node stored at that side
      // changes.
      for (int end : nb.ends) {
        SkeletonEdge& moved = edges_[EdgeOf(end)];
        (end % 2 == 0 ? moved.from : moved.to) = a;
        na.ends.push_back(end);
      }
      nb.ends.clear();
      nb.removed = true;
      // All edges at the joined node, old and moved, must start at the new centre, because MergeAt
      // and DirectionAt take an edge's first point for the node's centre.
      for (int end : na.ends) {
        SkeletonEdge& touched = edges_[EdgeOf(end)];
        (end % 2 == 0 ? touched.points.front() : touched.points.back()) = na.centre;
      }
      // Ends the scan and starts it afresh, since the join changed radii and line lengths. Each
      // join removes an edge, so this comes to an end.
      joined = true;
    }
  }
  MergeThroughNodes();
}

void CSkeletonGraph::Clean(const SkeletonRules& rules) {
  // Spurs go first, so that they do not make false junctions to join. The second pass is needed
  // because a joined node takes the larger radius of the two, which raises the limits for its
  // branches.
  PruneSpurs(rules);
  JoinCloseJunctions(rules);
  PruneSpurs(rules);
}

// The direction from an end's node to the first point at least reach away, or to the far end of a
// shorter edge. A larger reach ignores the bend close to a junction.
PointF CSkeletonGraph::DirectionAt(int end, double reach) const {
  const std::vector<PointF> points = PointsFrom(end);
  const PointF centre = points.front();
  for (const PointF& p : points)
    if (Distance(p, centre) >= reach) return Normalized(p - centre);
  return Normalized(points.back() - centre);
}

// Builds the strokes in two steps: first each end is given at most one partner that continues it
// through its node, then the chains of partners are followed. An end without a partner is where a
// stroke starts or stops.
std::vector<StrokePath> CSkeletonGraph::Strokes(const SkeletonRules& rules) const {
  // Which end continues which through its node.
  std::vector<int> partner(2 * edges_.size(), -1);
  const double maxBend = rules.maxBendDegrees * std::numbers::pi / 180;
  for (const SkeletonNode& node : nodes_) {
    if (node.removed) continue;
    const std::size_t degree = node.ends.size();
    // With two ends there is nothing to choose, so they are paired whatever the bend; this is what
    // closes a ring.
    if (degree == 2) {
      partner[node.ends[0]] = node.ends[1];
      partner[node.ends[1]] = node.ends[0];
      continue;
    }
    if (degree < 3) continue;
    const double reach = std::max(2 * node.radius, 6.0);
    std::vector<PointF> directions;
    for (int end : node.ends) directions.push_back(DirectionAt(end, reach));
    struct Candidate {
      double bend;
      std::size_t i, k;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < degree; ++i)
      for (std::size_t k = i + 1; k < degree; ++k) {
        // Both directions point away from the node, so going straight on has a dot product of -1
        // and a bend of 0. For (1, 0) and (-0.8, 0.6) the cosine is 0.8 and the bend about 37
        // degrees. The clamp keeps rounding from pushing acos out of its range.
        const double cosine = std::clamp(-Dot(directions[i], directions[k]), -1.0, 1.0);
        const double bend = std::acos(cosine);
        if (bend <= maxBend) candidates.push_back({bend, i, k});
      }
    // The straightest pair is served first. In a T the two halves of the bar pair up at 0 degrees,
    // and the stem at 90 finds both taken and ends there. The stable sort keeps ties in a fixed
    // order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& l, const Candidate& r) { return l.bend < r.bend; });
    for (const Candidate& c : candidates) {
      const int ei = node.ends[c.i], ek = node.ends[c.k];
      if (partner[ei] >= 0 || partner[ek] >= 0) continue;
      partner[ei] = ek;
      partner[ek] = ei;
    }
  }

  auto nodeOfEnd = [&](int end) {
    const SkeletonEdge& e = edges_[EdgeOf(end)];
    return end % 2 == 0 ? e.from : e.to;
  };
  // An edge's points read from one end, without the stretch a junction
  // bends at either end.
  auto trimmedFrom = [&](int end) {
    std::vector<PointF> points = PointsFrom(end);
    const SkeletonNode& first = nodes_[nodeOfEnd(end)];
    const SkeletonNode& last = nodes_[nodeOfEnd(OtherEnd(end))];
    // The end points are kept even inside the trimmed zone, so that consecutive edges still meet
    // at the node's centre; a straight line bridges the dropped points.
    std::vector<PointF> kept{points.front()};
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const bool nearFirst = first.ends.size() >= 3 &&
                             Distance(points[i], first.centre) < rules.trimFactor * first.radius;
      const bool nearLast = last.ends.size() >= 3 &&
                            Distance(points[i], last.centre) < rules.trimFactor * last.radius;
      if (!nearFirst && !nearLast) kept.push_back(points[i]);
    }
    if (points.size() > 1) kept.push_back(points.back());
    return kept;
  };

  std::vector<std::uint8_t> used(edges_.size(), 0);
  std::vector<StrokePath> strokes;
  // Walks from one end along partner links and adds one stroke. Each later edge leaves out its
  // first point, the centre already written by the edge before.
  auto follow = [&](int startEnd) {
    StrokePath path;
    path.freeStart = Degree(nodeOfEnd(startEnd)) == 1;
    int end = startEnd;
    while (true) {
      used[EdgeOf(end)] = 1;
      const std::vector<PointF> points = trimmedFrom(end);
      path.points.insert(path.points.end(), points.begin() + (path.points.empty() ? 0 : 1),
                         points.end());
      const int far = OtherEnd(end);
      const int next = partner[far];
      if (next < 0) {
        path.freeEnd = Degree(nodeOfEnd(far)) == 1;
        break;
      }
      // Coming back to the starting end means a closed stroke.
      if (used[EdgeOf(next)]) {
        path.closed = next == startEnd;
        break;
      }
      end = next;
    }
    strokes.push_back(std::move(path));
  };
  // Open strokes come first, each from an end without a partner. The edges then left have partners
  // at both ends and form closed strokes, which may start anywhere; taking them first could start
  // an open stroke in its middle.
  for (const SkeletonNode& node : nodes_) {
    if (node.removed) continue;
    if (node.ends.empty()) {
      // A node without ends is a dot, given as a stroke of one point.
      strokes.push_back(StrokePath{{node.centre}, false, true, true});
      continue;
    }
    for (int end : node.ends)
      if (partner[end] < 0 && !used[EdgeOf(end)]) follow(end);
  }
  for (std::size_t e = 0; e < edges_.size(); ++e)
    if (!edges_[e].removed && !used[e]) follow(static_cast<int>(2 * e));
  return strokes;
}

namespace {

// How far from `from` along the unit direction the ink goes on.
double InkRun(const BilevelImage& source, PointF from, PointF direction, double limit) {
  double inside = 0;
  // Steps of half a pixel until the first one off the ink. From x = 10.5 going right with ink up
  // to pixel 13, s = 3 is still inside and 3.5 is not, so the result is 3.
  for (double s = 0.5; s <= limit; s += 0.5) {
    const PointF p = from + direction * s;
    if (!source.At(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)))) break;
    inside = s;
  }
  return inside;
}

// The distance to the paper at a point of the line.
int DistanceAt(PointF p, const BilevelImage& source, const std::vector<int>& distance) {
  const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
  return distance.size() == source.ink.size() && source.Inside(x, y) ? distance[source.Index(x, y)]
                                                                     : 0;
}

// Half the stroke width near the end of points: the largest distance to
// the paper over the last `span` pixels of the line.
int EndRadius(const std::vector<PointF>& points, const BilevelImage& source,
              const std::vector<int>& distance, double span) {
  int largest = 0;
  double walked = 0;
  // Walks back from the last point, which counts whatever the span. Taking the largest value keeps
  // a narrow tip from passing for the stroke's width.
  for (std::size_t i = points.size(); i-- > 0;) {
    if (i + 1 < points.size()) walked += Distance(points[i], points[i + 1]);
    if (walked > span) break;
    largest = std::max(largest, DistanceAt(points[i], source, distance));
  }
  return largest;
}

// points with the end straightened and lengthened (see ExtendFreeEnds).
void ExtendEnd(std::vector<PointF>& points, const BilevelImage& source,
               const std::vector<int>& distance, double penRadius, double reach) {
  // The stretch where the stroke narrows is a branch into a corner of the
  // stroke's end: cut it, keeping at least two thirds of the line.
  double length = PolylineLength(points);
  const double keep = length * 2 / 3;
  const int radius = EndRadius(points, source, distance, 3 * reach);
  // A tip below three quarters of the stroke's radius is cut: with a radius of 8, a distance of 5
  // is cut and 6 stays.
  while (points.size() > 2 && 4 * DistanceAt(points.back(), source, distance) < 3 * radius) {
    const double last = Distance(points.back(), points[points.size() - 2]);
    // For a line of length 30, cutting stops before less than 20 would remain.
    if (length - last < keep) break;
    length -= last;
    points.pop_back();
  }
  const PointF end = points.back();
  // The direction is taken from the nearest point at least reach back, so one crooked last step
  // does not decide it; a line too short for that uses its first point.
  PointF back = points.front();
  for (std::size_t i = points.size() - 1; i-- > 0;)
    if (Distance(points[i], end) >= reach) {
      back = points[i];
      break;
    }
  const PointF direction = Normalized(end - back);
  if (direction == PointF{}) return;
  const double run = InkRun(source, end, direction, 4 * reach + 4 * radius + penRadius);
  // The pen adds its own radius beyond the last point, so the line stops that much short of the
  // ink's edge: a run of 7 with a pen radius of 2.5 adds 4.5. A gain of half a pixel or less is
  // not worth a point.
  if (run - penRadius > 0.5) points.push_back(end + direction * (run - penRadius));
}

}  // namespace

void ExtendFreeEnds(StrokePath& stroke, const BilevelImage& source,
                    const std::vector<int>& distance, double penRadius, double reach) {
  // A closed stroke has no loose end, and a single point gives no direction.
  if (stroke.closed || stroke.points.size() < 2) return;
  if (stroke.freeEnd) ExtendEnd(stroke.points, source, distance, penRadius, reach);
  if (stroke.freeStart) {
    // ExtendEnd works on the back of the list, so the points are turned round for the start and
    // turned back afterwards.
    std::reverse(stroke.points.begin(), stroke.points.end());
    ExtendEnd(stroke.points, source, distance, penRadius, reach);
    std::reverse(stroke.points.begin(), stroke.points.end());
  }
}
