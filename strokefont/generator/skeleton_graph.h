// A glyph's skeleton as a graph: nodes where strokes end or meet, edges
// along the centre lines between them. Cleaned of the spurs thinning
// leaves at stroke ends and corners, then read off as whole strokes that
// run straight on through crossings.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "strokefont/generator/bilevel_image.h"
#include "strokefont/generator/geometry.h"

struct SkeletonNode {
  PointF centre;
  double radius = 1;      // distance to the paper there, in pixels
  double widest = 1;      // half the widest stroke near it, in pixels
  std::vector<int> ends;  // edge ends here: edge * 2 (its start) or edge * 2 + 1 (its end)
  bool removed = false;
};

struct SkeletonEdge {
  int from = -1, to = -1;
  std::vector<PointF> points;  // from's centre, the centre line, to's centre
  bool removed = false;
};

// One stroke: a centre line to draw with one pen movement.
struct StrokePath {
  std::vector<PointF> points;
  bool closed = false;     // ends where it starts
  bool freeStart = false;  // starts at a stroke end (not at a junction)
  bool freeEnd = false;
};

// How the graph is cleaned and read.
struct SkeletonRules {
  // A branch from a junction to a free end that runs into a corner (the
  // ink at its end is at most cornerTipRadius pixels thick) is a spur when it
  // is no longer than spurFactor x the junction's radius + spurSlack pixels.
  double spurFactor = 1.6;
  double spurSlack = 2.0;
  double cornerTipRadius = 2.5;
  // It is also a spur when its ink reaches out of the junction's by at most
  // protrusionFactor x half the widest stroke near the junction (a branch
  // into a corner of a slanted stroke end), within twice the length above.
  double protrusionFactor = 0.6;
  // A junction of three whose two free branches are both no longer than
  // forkFactor x half the widest stroke near it (+ spurSlack) is the end of
  // a stroke cut at a slant: both go.
  double forkFactor = 2.2;
  // Junctions closer than joinFactor x their mean radius are one crossing.
  double joinFactor = 1.0;
  // Two branches of a junction continue each other when their directions
  // bend by at most this many degrees.
  double maxBendDegrees = 35.0;
  // The centre line within trimFactor x radius of a junction is bent by the
  // junction; it is replaced by a straight run to the junction's centre.
  double trimFactor = 1.0;
};

struct SkeletonPixels;

class CSkeletonGraph {
 public:
  // The graph of a one-pixel skeleton; distance holds each pixel's distance
  // to the paper in the source (see DistanceToPaper).
  static CSkeletonGraph Trace(const BilevelImage& skeleton, const std::vector<int>& distance);

  const std::vector<SkeletonNode>& nodes() const { return nodes_; }
  const std::vector<SkeletonEdge>& edges() const { return edges_; }
  int Degree(int node) const { return static_cast<int>(nodes_[node].ends.size()); }
  // Nodes and edges still in the graph.
  int LiveNodeCount() const;
  int LiveEdgeCount() const;

  // Removes spurs, joins near junctions and merges the two edges of every
  // node left with two.
  void Clean(const SkeletonRules& rules);
  void PruneSpurs(const SkeletonRules& rules);
  void JoinCloseJunctions(const SkeletonRules& rules);
  void MergeThroughNodes();

  // The strokes: edges chained through the junctions where they continue
  // each other; every live edge lies in exactly one stroke.
  std::vector<StrokePath> Strokes(const SkeletonRules& rules) const;

 private:
  // Trace's steps: a node for each cluster of pixels that end or join runs,
  // an edge for each run between nodes, an edge for each ring without one.
  void TraceNodes(const SkeletonPixels& pixels, std::vector<int>& nodeOf);
  void TraceRuns(const SkeletonPixels& pixels, const std::vector<int>& nodeOf,
                 std::vector<std::uint8_t>& visited);
  void TraceRings(const SkeletonPixels& pixels, std::vector<std::uint8_t>& visited);
  int AddNode(PointF centre, double radius);
  int AddEdge(int from, int to, std::vector<PointF> points);
  void RemoveEdge(int edge);
  // Merges the two edges meeting at a node of degree 2 into one.
  bool MergeAt(int node);
  // The node at the other end of an edge end, and the edge's points read
  // from that end.
  std::vector<PointF> PointsFrom(int end) const;
  PointF DirectionAt(int end, double reach) const;
  // The node at the far end of an edge from one of its ends.
  int FarNode(int end) const;
  // The spurs of a junction to cut (length, edge), by the rules.
  std::vector<std::pair<double, int>> SpursAt(int junction, const SkeletonRules& rules) const;
  // Whether two free branches of a junction of three are the fork of a
  // stroke's end: both run on from the third edge, one to each side.
  bool IsEndFork(int node, int branchA, int branchB) const;

  std::vector<SkeletonNode> nodes_;
  std::vector<SkeletonEdge> edges_;
};

// Straightens and lengthens a stroke at its free ends. Thinning bends a
// centre line towards the corners of a stroke's end and stops it about half
// a stroke width short of the end: the last stretch, as long as the stroke's
// half width there (from distance, see DistanceToPaper), is cut off, and the
// line goes on in its direction before that stretch (measured over `reach`
// pixels) up to where a pen of penRadius pixels reaches the end of the ink.
void ExtendFreeEnds(StrokePath& stroke, const BilevelImage& source,
                    const std::vector<int>& distance, double penRadius, double reach);
