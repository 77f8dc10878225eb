#pragma once
// The names forms place the diagrams under. They add nothing to the diagram classes, so they
// are the same types; headers that only pass a diagram on include this instead of diax(n).h.
namespace orv {

class Tdiax_n0;
class Tdiaxn_n0;

using TDiax = Tdiax_n0;
using TDiaxn = Tdiaxn_n0;
using TNiax = Tdiaxn_n0;

}  // namespace orv
