// The game's navigation in the browser: the web build of Recast/Detour (npm @recast-navigation),
// given the triangles and configuration the engine's NavMesh prepares, and asked the Detour
// queries of engine/nav/NavBackend.h. The engine reaches it through `globalThis.lootloopNav`.
import * as rn from '@recast-navigation/core';

const kWalkFlag = 1;
const meshes = new Map();  // handle -> { navMesh, query, filter, polys, bmin, bmax }
let nextHandle = 1;

function v3(a, i = 0) { return { x: a[i], y: a[i + 1], z: a[i + 2] }; }

// The same steps, in the same order, with the same figures as the desktop's Recast build.
function build(verts, tris, areas, c) {
  const ctx = new rn.RecastBuildContext();
  const va = new rn.VerticesArray(); va.copy(verts);
  const ta = new rn.TrianglesArray(); ta.copy(tris);
  const aa = new rn.TriangleAreasArray(); aa.copy(areas);
  const hf = rn.allocHeightfield(), chf = rn.allocCompactHeightfield(), cset = rn.allocContourSet();
  const pmesh = rn.allocPolyMesh(), dmesh = rn.allocPolyMeshDetail();
  const free = () => {
    rn.freeHeightfield(hf); rn.freeCompactHeightfield(chf); rn.freeContourSet(cset);
    rn.freePolyMesh(pmesh); rn.freePolyMeshDetail(dmesh);
    va.destroy(); ta.destroy(); aa.destroy(); ctx.destroy();
  };
  const fail = (reason) => { free(); return { error: reason }; };
  const bmin = [c.bmin[0], c.bmin[1], c.bmin[2]], bmax = [c.bmax[0], c.bmax[1], c.bmax[2]];
  const nverts = verts.length / 3, ntris = areas.length;
  if (!rn.createHeightfield(ctx, hf, c.width, c.height, bmin, bmax, c.cs, c.ch) ||
      !rn.rasterizeTriangles(ctx, va, nverts, ta, aa, ntris, hf, c.walkableClimb))
    return fail('could not rasterize the colliders of ');
  rn.filterLowHangingWalkableObstacles(ctx, c.walkableClimb, hf);
  rn.filterLedgeSpans(ctx, c.walkableHeight, c.walkableClimb, hf);
  rn.filterWalkableLowHeightSpans(ctx, c.walkableHeight, hf);
  const meshed =
      rn.buildCompactHeightfield(ctx, c.walkableHeight, c.walkableClimb, hf, chf) &&
      rn.erodeWalkableArea(ctx, c.walkableRadius, chf) && rn.buildDistanceField(ctx, chf) &&
      rn.buildRegions(ctx, chf, 0, c.minRegionArea, c.mergeRegionArea) &&
      rn.buildContours(ctx, chf, c.maxSimplificationError, c.maxEdgeLen, cset, rn.Recast.RC_CONTOUR_TESS_WALL_EDGES) &&
      rn.buildPolyMesh(ctx, cset, c.maxVertsPerPoly, pmesh) &&
      rn.buildPolyMeshDetail(ctx, pmesh, chf, c.detailSampleDist, c.detailSampleMaxError, dmesh);
  if (!meshed) return fail('could not build the walkable polygons of ');
  const polys = pmesh.npolys();
  if (polys === 0) return fail('no floor wide enough for the agent radius at or below ');
  for (let i = 0; i < polys; ++i) pmesh.setFlags(i, kWalkFlag);
  const params = new rn.NavMeshCreateParams();
  params.setPolyMeshCreateParams(pmesh);
  params.setPolyMeshDetailCreateParams(dmesh);
  params.setWalkableHeight(c.agentHeight);
  params.setWalkableRadius(c.agentRadius);
  params.setWalkableClimb(c.maxClimb);
  params.setCellSize(c.cs);
  params.setCellHeight(c.ch);
  params.setBuildBvTree(true);
  const pb = pmesh.bmin(), pbx = pmesh.bmax();
  const meshBmin = [pb.x, pb.y, pb.z], meshBmax = [pbx.x, pbx.y, pbx.z];
  const data = rn.createNavMeshData(params);
  params.destroy();
  free();
  if (!data.success) return { error: 'could not create the navigation data of ' };
  const navMesh = new rn.NavMesh();
  if (!navMesh.initSolo(data.navMeshData)) return { error: 'could not load the navigation data of ' };
  const filter = new rn.QueryFilter();
  filter.includeFlags = kWalkFlag;
  const query = new rn.NavMeshQuery(navMesh, { maxNodes: 2048, defaultQueryFilter: filter });
  const handle = nextHandle++;
  meshes.set(handle, { navMesh, query, filter, polys, bmin: meshBmin, bmax: meshBmax });
  return { handle };
}

function mesh(h) { return meshes.get(h); }

globalThis.lootloopNav = {
  ready: false,
  build,
  free(h) {
    const m = meshes.get(h);
    if (!m) return;
    m.query.destroy(); m.navMesh.destroy();
    meshes.delete(h);
  },
  polygonCount: (h) => mesh(h).polys,
  bounds: (h) => mesh(h).bmin.concat(mesh(h).bmax),
  findNearestPoly(h, p, ext) {
    const m = mesh(h);
    const r = m.query.findNearestPoly(v3(p), { filter: m.filter, halfExtents: v3(ext) });
    return r.success ? { ref: r.nearestRef, point: [r.nearestPoint.x, r.nearestPoint.y, r.nearestPoint.z] } : null;
  },
  findPath(h, startRef, endRef, s, e, maxPolys) {
    const m = mesh(h);
    const r = m.query.findPath(startRef, endRef, v3(s), v3(e), { filter: m.filter, maxPathPolys: maxPolys });
    if (!r.success) { r.polys.destroy(); return null; }
    const path = Array.from(r.polys.toTypedArray());
    r.polys.destroy();
    return { path, partial: rn.statusDetail(r.status, rn.Detour.DT_PARTIAL_RESULT) };
  },
  closestPointOnPoly(h, ref, p) {
    const r = mesh(h).query.closestPointOnPoly(ref, v3(p));
    return r.success ? [r.closestPoint.x, r.closestPoint.y, r.closestPoint.z] : [p[0], p[1], p[2]];
  },
  findStraightPath(h, s, e, path, maxCorners) {
    const r = mesh(h).query.findStraightPath(v3(s), v3(e), path, { maxStraightPathPoints: maxCorners });
    const n = r.straightPathCount;
    const pts = Array.from(r.straightPath.toTypedArray().subarray(0, n * 3));
    const flags = Array.from(r.straightPathFlags.toTypedArray().subarray(0, n));
    r.straightPath.destroy(); r.straightPathFlags.destroy(); r.straightPathRefs.destroy();
    return { points: pts, offMesh: flags.map((f) => (f & rn.Detour.DT_STRAIGHTPATH_OFFMESH_CONNECTION) !== 0) };
  },
  moveAlongSurface(h, startRef, from, to, maxVisited) {
    const m = mesh(h);
    const r = m.query.moveAlongSurface(startRef, v3(from), v3(to), { filter: m.filter, maxVisitedSize: maxVisited });
    if (!rn.statusSucceed(r.status)) return null;
    return { point: [r.resultPosition.x, r.resultPosition.y, r.resultPosition.z], visited: r.visited };
  },
  getPolyHeight(h, ref, p) {
    const r = mesh(h).query.getPolyHeight(ref, v3(p));
    return r.success ? r.height : null;
  },
};

// Loads the library's own WebAssembly; the page waits for it before the game starts.
export async function startNavigation() {
  await rn.init();
  globalThis.lootloopNav.ready = true;
}
