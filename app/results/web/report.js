// Builds the torvek results report from the JSON the page carries.
// Every diagram is a Chart.js chart on a fixed-size canvas (so that the
// printed page looks like the screen); hovering a curve shows its values.
// The workbench draws its results with the same code (window.torvekReport).
(function () {
  'use strict';
  var COLORS = ['#1f4e99', '#c0392b', '#2e8b57', '#8e44ad', '#d35400', '#16a085', '#7f8c8d', '#b7950b', '#2c3e50', '#e84393'];
  var CHART_W = 136, CHART_H = 330;
  Chart.defaults.font.size = 9;
  Chart.defaults.animation = false;
  Chart.defaults.devicePixelRatio = 2;

  function el(tag, attrs, children) {
    var e = document.createElement(tag);
    if (attrs) for (var k in attrs) {
      if (k === 'text') e.textContent = attrs[k];
      else if (k === 'class') e.className = attrs[k];
      else e.setAttribute(k, attrs[k]);
    }
    (children || []).forEach(function (c) { if (c) e.appendChild(c); });
    return e;
  }
  // Four significant digits, as the engine's own tables print them.
  function fmt(v) {
    if (v === null || v === undefined || !isFinite(v)) return '\u2014';
    return Number(v).toExponential(3).replace('e', 'E');
  }
  function fmtDepth(v) { return (v === null || v === undefined) ? '\u2014' : Number(v).toFixed(2); }
  function color(i) { return COLORS[i % COLORS.length]; }

  var OUTCOME_WORDS = {
    completed: 'analysis completed',
    deflectionExceeded: 'the maximum allowable deflection was exceeded: no results',
    notClosed: 'the solution did not close within the iteration limit: no results',
    stopped: 'the problem stopped before a solution: no results',
    echoOnly: 'the deck stops after its echo by its own request: no analysis'
  };
  function problemName(p) {
    if (p.label) return p.label;  // a caller's own name (the workbench names runs)
    if (p.kind === 'stage') return 'Stage ' + p.stage;
    if (p.kind === 'longTerm') return 'Problem ' + p.index + ' (long term)';
    return 'Problem ' + p.index;
  }
  function depthTitle(p) { return 'Depth (' + p.units.depth + ')'; }

  // One diagram: curves of value against depth (depth downwards) or, for
  // p-y curves, p against y.
  function chart(kind, title, xTitle, yTitle, datasets, opts) {
    opts = opts || {};
    var w = opts.width || CHART_W, h = opts.height || CHART_H;
    var canvas = el('canvas', { width: w, height: h, role: 'img', 'aria-label': title });
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    var fig = el('figure', { class: 'chart', 'data-chart': kind, 'data-series': String(datasets.length) }, [canvas]);
    fig.style.width = w + 'px';
    var depthAxis = !opts.py;
    new Chart(canvas, {
      type: 'scatter',
      data: { datasets: datasets.map(function (d, i) {
        return { label: d.label, data: d.data, showLine: true, pointRadius: 0, pointHitRadius: 4, borderWidth: 1.4,
                 borderColor: d.color || color(i), backgroundColor: d.color || color(i), borderDash: d.dash || [] };
      }) },
      options: {
        responsive: false, maintainAspectRatio: false,
        interaction: depthAxis ? { mode: 'nearest', axis: 'y', intersect: false } : { mode: 'nearest', intersect: false },
        plugins: {
          title: { display: true, text: title, font: { size: 10, weight: 'bold' } },
          legend: { display: datasets.length > 1 && !opts.noLegend, position: 'bottom', labels: { boxWidth: 8, font: { size: 8 } } },
          tooltip: { callbacks: { label: function (c) {
            var names = opts.names || ['y', 'p'];
            return c.dataset.label + ': ' + (depthAxis ? fmt(c.parsed.x) + ' ' + opts.unit + ' at ' + fmtDepth(c.parsed.y) + ' ' + opts.depthUnit
                                                       : names[0] + ' ' + fmt(c.parsed.x) + ', ' + names[1] + ' ' + fmt(c.parsed.y));
          } } }
        },
        scales: {
          x: { type: 'linear', title: { display: true, text: xTitle }, ticks: { maxTicksLimit: 4, callback: function (v) { return Number(v).toPrecision(2); } } },
          y: { type: 'linear', reverse: depthAxis, title: { display: true, text: yTitle },
               ticks: { maxTicksLimit: depthAxis ? 10 : 6 } }
        }
      }
    });
    return fig;
  }

  var FIELDS = [
    { key: 'deflection', col: 2, title: 'Deflection', unit: 'deflection' },
    { key: 'moment', col: 4, title: 'Moment', unit: 'moment' },
    { key: 'shear', col: 5, title: 'Shear', unit: 'shear' },
    { key: 'soilReaction', col: 6, title: 'Soil reaction', unit: 'soilReaction' }
  ];
  function series(p, col) {
    return p.stations.rows.map(function (r) { return { x: r[col], y: r[1] }; });
  }
  // The envelope's largest and smallest value of a quantity against depth.
  var ENVELOPE_COLUMNS = { deflection: 2, moment: 6, shear: 10, soilReaction: 14 };
  function envelopeSeries(env, key, which) {
    var c = ENVELOPE_COLUMNS[key] + (which === 'min' ? 2 : 0);
    return env.stations.rows.map(function (r) { return { x: r[c], y: r[1] }; });
  }
  // Deflection, moment, shear, soil reaction and the earth pressure with the
  // net pressure, side by side against depth; several problems overlaid, with
  // the envelope over the stages when one is given.
  function resultCharts(problems, where, envelope) {
    var p0 = problems[0], u = p0.units, multi = problems.length > 1;
    var box = el('div', { class: 'charts', 'data-group': where });
    FIELDS.forEach(function (f) {
      var ds = problems.map(function (p, i) { return { label: multi ? problemName(p) : f.title, data: series(p, f.col), color: color(i) }; });
      if (envelope) {
        ds.push({ label: 'envelope max', data: envelopeSeries(envelope, f.key, 'max'), color: '#111', dash: [5, 3] });
        ds.push({ label: 'envelope min', data: envelopeSeries(envelope, f.key, 'min'), color: '#111', dash: [2, 2] });
      }
      var fig = chart(f.key, f.title, f.title + ' (' + u[f.unit] + ')', depthTitle(p0), ds,
                      { unit: u[f.unit], depthUnit: u.depth, noLegend: !multi });
      var cap = el('figcaption');
      problems.forEach(function (p) {
        var e = p.extremes[f.key];
        if (!e) return;
        var line = el('div', { 'data-extreme': f.key, 'data-problem': String(p.index), 'data-value': String(e.value),
                                text: (multi ? problemName(p) + ': ' : 'max ') + fmt(e.value) + ' ' + u[f.unit] + ' at ' + fmtDepth(e.depth) + ' ' + u.depth });
        cap.appendChild(line);
      });
      fig.appendChild(cap);
      box.appendChild(fig);
    });
    var ds = [];
    problems.forEach(function (p, i) {
      ds.push({ label: (multi ? problemName(p) + ' ' : '') + 'applied', data: series(p, 9), color: color(i), dash: [4, 3] });
      ds.push({ label: (multi ? problemName(p) + ' ' : '') + 'net', data: series(p, 10), color: color(i) });
    });
    var pfig = chart('pressure', 'Earth pressure', 'Load (' + u.pressureLoad + ')', depthTitle(p0), ds,
                     { unit: u.pressureLoad, depthUnit: u.depth, noLegend: !multi });
    pfig.appendChild(el('figcaption', { text: 'dashed: applied; solid: net (applied + soil reaction)' }));
    box.appendChild(pfig);
    return box;
  }

  // The supports of a problem that the problem before did not have (the same
  // kind at the same station): those this construction stage installs. Every
  // support of the first stage is installed in it.
  function installedSupports(p, before) {
    var left = [];
    if (before) {
      before.supports.tieBacks.forEach(function (a) { left.push('T' + a.station); });
      before.supports.struts.forEach(function (a) { left.push('S' + a.station); });
    }
    function fresh(kind, a) {
      if (a.installation) return a.installation.stage === p.index;
      var k = left.indexOf(kind + a.station);
      if (k < 0) return true;
      left.splice(k, 1);
      return false;
    }
    return { tieBacks: p.supports.tieBacks.map(function (a) { return fresh('T', a); }),
             struts: p.supports.struts.map(function (a) { return fresh('S', a); }) };
  }

  // The sequence of construction stages: per stage the wall, its excavation
  // level and the supports present, those installed in the stage drawn
  // heavier and marked.
  function sequenceSketch(stages) {
    var NS = 'http://www.w3.org/2000/svg', u = stages[0].units;
    var H = 0;
    stages.forEach(function (p) {
      var n = p.stations.rows.length;
      H = Math.max(H, p.geometry.wallHeight || (n ? p.stations.rows[n - 1][1] : 0));
    });
    if (!(H > 0)) H = 10;
    var colW = Math.max(70, Math.min(140, 680 / stages.length)), Wpx = colW * stages.length, Hpx = 230, top = 26;
    var scale = (Hpx - top - 22) / H;
    var svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('width', Wpx); svg.setAttribute('height', Hpx); svg.setAttribute('viewBox', '0 0 ' + Wpx + ' ' + Hpx);
    svg.setAttribute('id', 'sequence-sketch');
    function add(parent, tag, a, text) {
      var e = document.createElementNS(NS, tag);
      for (var k in a) e.setAttribute(k, a[k]);
      if (text !== undefined) e.textContent = text;
      parent.appendChild(e);
      return e;
    }
    stages.forEach(function (p, i) {
      var g = add(svg, 'g', { 'data-stage': String(p.index) });
      var x0 = colW * i + colW / 2, half = colW / 2 - 6;
      function Y(z) { return top + z * scale; }
      add(g, 'text', { x: x0, y: 11, 'font-size': 9, 'font-weight': 'bold', 'text-anchor': 'middle' }, problemName(p));
      add(g, 'line', { x1: x0 - half, x2: x0, y1: Y(0), y2: Y(0), stroke: '#6b4f1d', 'stroke-width': 1 });
      var exc = p.geometry.excavationDepth;
      if (exc !== null) {
        add(g, 'line', { x1: x0, x2: x0 + half, y1: Y(exc), y2: Y(exc), stroke: '#6b4f1d', 'stroke-width': 1, 'data-excavation': String(exc) });
        add(g, 'text', { x: x0 + half, y: Y(exc) - 2, 'font-size': 7, 'text-anchor': 'end' }, fmtDepth(exc) + ' ' + u.depth);
      }
      add(g, 'line', { x1: x0, x2: x0, y1: Y(0), y2: Y(H), stroke: '#222', 'stroke-width': 3 });
      var fresh = installedSupports(p, i > 0 ? stages[i - 1] : null);
      function draw(list, marks, sign) {
        list.forEach(function (a, k) {
          var isNew = marks[k];
          add(g, 'line', { x1: x0, x2: x0 + sign * half * 0.8, y1: Y(a.depth), y2: Y(a.depth), stroke: '#8e44ad',
                           'stroke-width': isNew ? 3.5 : 1.5, 'data-installed': isNew ? 'true' : 'false' });
          if (isNew) add(g, 'circle', { cx: x0 + sign * half * 0.8, cy: Y(a.depth), r: 2.5, fill: '#c0392b' });
        });
      }
      draw(p.supports.tieBacks, fresh.tieBacks, -1);
      draw(p.supports.struts, fresh.struts, 1);
    });
    var legend = el('figcaption', { text: 'Per stage: the excavation level and the supports present; heavy, with a red dot: installed in that stage.' });
    return el('figure', { class: 'sketch sequence', id: 'sequence' }, [svg, legend]);
  }

  // The wall drawn to scale: one scale for depths and horizontal distances.
  function sketch(p, installed) {
    var g = p.geometry, u = p.units, NS = 'http://www.w3.org/2000/svg';
    var H = g.wallHeight || (p.stations.rows.length ? p.stations.rows[p.stations.rows.length - 1][1] : 10);
    var W = 300, Hpx = 330, top = 34, bottom = 16;
    var scale = (Hpx - top - bottom) / (H * 1.08);
    var wallX = 150, half = Math.min((W / 2 - 10) / scale, H * 0.75);
    var svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('width', W); svg.setAttribute('height', Hpx); svg.setAttribute('viewBox', '0 0 ' + W + ' ' + Hpx);
    svg.setAttribute('data-sketch', String(p.index));
    function add(tag, a, text) {
      var e = document.createElementNS(NS, tag);
      for (var k in a) e.setAttribute(k, a[k]);
      if (text !== undefined) e.textContent = text;
      svg.appendChild(e);
      return e;
    }
    function Y(z) { return top + z * scale; }
    function X(d) { return wallX + d * scale; }  // + towards the excavation
    var exc = g.excavationDepth !== null ? g.excavationDepth : 0;
    var zMax = H * 1.08;
    var fills = ['#efe3c8', '#e2d3ad', '#d8c9a3', '#cdbb8e', '#e9dcc0'];
    p.soilLayers.forEach(function (s, i) {
      var z0 = s.top, z1 = Math.min(s.top + s.thickness, zMax);
      if (z1 <= z0) return;
      add('rect', { x: X(-half), y: Y(z0), width: half * scale, height: (z1 - z0) * scale, fill: fills[i % fills.length], stroke: '#a08850', 'stroke-width': 0.5 });
      var ez0 = Math.max(z0, exc);
      if (z1 > ez0) add('rect', { x: X(0), y: Y(ez0), width: half * scale, height: (z1 - ez0) * scale, fill: fills[i % fills.length], stroke: '#a08850', 'stroke-width': 0.5 });
      add('text', { x: X(-half) + 2, y: Y(z0) + 9, 'font-size': 8 }, 'Layer ' + s.number + (s.model ? ': ' + s.model.toLowerCase() : ''));
    });
    // Ground levels.
    add('line', { x1: X(-half), x2: X(0), y1: Y(0), y2: Y(0), stroke: '#6b4f1d', 'stroke-width': 1 });
    add('text', { x: X(0) + 6, y: Y(0) + 9, 'font-size': 8 }, 'Retained level 0.00 ' + u.depth);
    if (g.excavationDepth !== null) {
      add('line', { x1: X(0), x2: X(half), y1: Y(exc), y2: Y(exc), stroke: '#6b4f1d', 'stroke-width': 1 });
      add('text', { x: X(0) + 4, y: Y(exc) - 3, 'font-size': 8 }, 'Excavation ' + fmtDepth(exc) + ' ' + u.depth);
    }
    function water(z, x0, x1, label) {
      if (z === null || z > zMax) return;
      add('line', { x1: X(x0), x2: X(x1), y1: Y(z), y2: Y(z), stroke: '#1b6fd1', 'stroke-width': 1, 'stroke-dasharray': '4 2' });
      add('text', { x: X(x1) - 3, y: Y(z) - 2, 'font-size': 8, fill: '#1b6fd1', 'text-anchor': 'end' }, '\u25bd ' + label + ' ' + fmtDepth(z) + ' ' + u.depth);
    }
    water(g.waterTableBackfill, -half, 0, 'water');
    water(g.waterTableExcavation, 0, half, 'water');
    // The wall.
    add('line', { x1: X(0), x2: X(0), y1: Y(0), y2: Y(H), stroke: '#222', 'stroke-width': 4 });
    add('text', { x: X(0) + 4, y: Y(H) + 10, 'font-size': 8 }, 'Toe ' + fmtDepth(H) + ' ' + u.depth);
    // Surcharges on the retained side.
    var q = p.surcharges.uniformPressure;
    if (q) {
      for (var k = 1; k <= 6; k++) {
        var x = X(-half * k / 7);
        add('line', { x1: x, x2: x, y1: Y(0) - 14, y2: Y(0) - 2, stroke: '#b03a2e', 'stroke-width': 1, 'marker-end': 'url(#arrow)' });
      }
      add('text', { x: X(-half), y: 10, 'font-size': 8, fill: '#b03a2e' }, 'Surcharge q = ' + fmt(q) + ' ' + u.pressure);
    }
    p.surcharges.loads.forEach(function (s, i) {
      var x = X(-Math.min(s.horizontalDistance, half)), y = Y(s.verticalDistance || 0);
      add('line', { x1: x, x2: x, y1: y - 16, y2: y - 2, stroke: '#b03a2e', 'stroke-width': 2, 'marker-end': 'url(#arrow)' });
      add('text', { x: x + 2, y: y - 18 - 9 * i, 'font-size': 8, fill: '#b03a2e' }, s.kind + ' load ' + fmt(s.load));
    });
    // Supports: tie-backs into the retained soil, struts across the excavation.
    function anchors(list, sign, name, unit, marks) {
      list.forEach(function (a, k) {
        var ang = (a.angle || 0) * Math.PI / 180, len = Math.min(half * 0.8, H * 0.3);
        var x2 = X(sign * len * Math.cos(ang)), y2 = Y(a.depth + len * Math.sin(ang));
        var isNew = marks ? marks[k] : false;
        add('line', { x1: X(0), x2: x2, y1: Y(a.depth), y2: y2, stroke: '#8e44ad', 'stroke-width': isNew ? 3.5 : 2 });
        add('text', { x: sign < 0 ? X(-half) + 2 : X(0) + 6, y: Y(a.depth) - 2, 'font-size': 8, fill: '#8e44ad' },
            name + a.number + ' ' + fmt(a.forcePerAnchor) + ' ' + unit + (isNew ? ' (installed)' : ''));
      });
    }
    anchors(p.supports.tieBacks, -1, 'T', u.force, installed && installed.tieBacks);
    anchors(p.supports.struts, 1, 'S', u.force, installed && installed.struts);
    p.supports.restraints.forEach(function (r) {
      add('path', { d: 'M' + X(0) + ' ' + Y(r.depth) + ' l5 -2 l3 4 l3 -4 l3 4 l3 -2', stroke: '#16a085', fill: 'none', 'stroke-width': 1 });
    });
    p.supports.nodeReactions.forEach(function (r) {
      add('path', { d: 'M' + X(0) + ' ' + Y(r.depth) + ' l8 -5 l0 10 z', fill: '#16a085' });
      add('text', { x: X(0) + 10, y: Y(r.depth) + 3, 'font-size': 8, fill: '#16a085' }, 'N' + r.number + ' ' + fmt(r.force) + ' ' + u.force);
    });
    var defs = document.createElementNS(NS, 'defs');
    defs.innerHTML = '<marker id="arrow" viewBox="0 0 6 6" refX="5" refY="3" markerWidth="5" markerHeight="5" orient="auto"><path d="M0,0 L6,3 L0,6 z" fill="#b03a2e"/></marker>';
    svg.insertBefore(defs, svg.firstChild);
    add('text', { x: W - 4, y: Hpx - 4, 'font-size': 7, 'text-anchor': 'end', fill: '#555' }, 'to scale; depths in ' + u.depth);
    return el('figure', { class: 'sketch' }, [svg]);
  }

  function table(head, rows, cls) {
    var t = el('table', cls ? { class: cls } : null);
    var tr = el('tr');
    head.forEach(function (h) { tr.appendChild(el('th', { text: h })); });
    t.appendChild(el('thead', null, [tr]));
    var tb = el('tbody');
    rows.forEach(function (r) {
      var row = el('tr');
      r.forEach(function (c, i) { row.appendChild(el('td', typeof c === 'string' && i === 0 ? { class: 'text', text: c } : { text: typeof c === 'number' ? fmt(c) : c })); });
      tb.appendChild(row);
    });
    t.appendChild(tb);
    return t;
  }

  function supportRows(p) {
    var u = p.units, rows = [];
    var carried = p.supports.tieBacks.concat(p.supports.struts).some(function (a) { return a.installation; });
    function anchors(list, kind) {
      list.forEach(function (a) {
        var row = [kind + ' ' + a.number, fmtDepth(a.depth), a.horizontalForcePerStation, a.forcePerAnchor,
                   a.wale ? a.wale.horizontalReaction : '\u2014', a.wale ? a.wale.maxMoment : '\u2014'];
        if (carried) row.push(a.installation ? String(a.installation.stage) : '\u2014', a.installation ? a.installation.deflection : '\u2014');
        rows.push(row);
      });
    }
    anchors(p.supports.tieBacks, 'Tie-back');
    anchors(p.supports.struts, 'Strut');
    var head = ['Support', 'Depth (' + u.depth + ')', 'Horizontal force/station (' + u.force + ')', 
                'Force per support (' + u.force + ')', 'Wale reaction (' + u.force + ')', 'Wale max. moment (' + u.waleMoment + ')'];
    if (carried) head.push('Installed in stage', 'Deflection at installation (' + u.deflection + ')');
    return { head: head, rows: rows };
  }

  function pressureSection(p) {
    var u = p.units, ep = p.earthPressure, box = el('div');
    if (ep.rows.length) {
      var names = { load: 'applied load', net: 'net active', soilWeight: 'soil weight', surfacePressure: 'surface pressure',
                    apparent: 'apparent diagram', surcharge: 'surcharges', water: 'water', cohesion: 'cohesion' };
      var ds = [];
      ep.columns.forEach(function (c, i) {
        if (i === 0) return;
        var used = ep.rows.some(function (r) { return r[i] !== 0 && Math.abs(r[i]) > 1e-6; });
        if (i === 1 || used) ds.push({ label: names[c] || c, data: ep.rows.map(function (r) { return { x: r[i], y: r[0] }; }), dash: i === 1 ? [] : [3, 2] });
      });
      var fig = chart('earthPressureDiagram', 'Earth-pressure diagram', 'Pressure \u00d7 width (' + u.pressureLoad + ')', depthTitle(p), ds,
                      { width: 300, height: 330, unit: u.pressureLoad, depthUnit: u.depth });
      var side = el('div');
      if (ep.coefficients.length) {
        side.appendChild(el('h3', { text: 'Earth-pressure coefficients' }));
        side.appendChild(table(['Layer', 'Ka (\u2013)', 'Kp (\u2013)', 'K optional (\u2013)'], ep.coefficients.map(function (c) { return [String(c.layer), c.Ka, c.Kp, c.Kopt]; })));
      }
      if (ep.earthResultants.length) {
        side.appendChild(el('h3', { text: 'Layer resultants, active earth pressure' }));
        var f = ' (' + u.pressureLoad + ')', z = ' (' + u.depth + ')';
        side.appendChild(table(['Layer', 'PA1' + f, 'Z1' + z, 'PA2' + f, 'Z2' + z, 'PA3' + f, 'Z3' + z, 'PA4' + f],
          ep.earthResultants.map(function (r) { return [String(r.layer), r.PA1, r.Z1, r.PA2, r.Z2, r.PA3, r.Z3, r.PA4]; })));
        side.lastChild.setAttribute('data-resultants', 'earth');
      }
      if (ep.waterResultants.length) {
        side.appendChild(el('h3', { text: 'Layer resultants, water pressure' }));
        side.appendChild(table(['Layer', 'PW1 (' + u.pressureLoad + ')', 'Z1 (' + u.depth + ')', 'PW2 (' + u.pressureLoad + ')', 'Z2 (' + u.depth + ')'],
          ep.waterResultants.map(function (r) { return [String(r.layer), r.PW1, r.Z1, r.PW2, r.Z2]; })));
      }
      box.appendChild(el('h3', { text: 'Earth pressure and its resultants' }));
      box.appendChild(el('div', { class: 'row' }, [fig, side]));
    }
    return box;
  }

  function pyCurveSection(p) {
    var u = p.units, box = el('div');
    if (!p.pyCurves.length) return box;
    var groups = [], byKey = {};
    p.pyCurves.forEach(function (c) {
      var key = c.source === 'user' ? 'user' : 'layer' + c.layer;
      if (!byKey[key]) {
        byKey[key] = { title: c.source === 'user' ? 'User curves' : 'Layer ' + c.layer + (c.model ? ': ' + c.model.toLowerCase() : ''), curves: [] };
        groups.push(byKey[key]);
      }
      byKey[key].curves.push(c);
    });
    box.appendChild(el('h3', { text: 'p-y curves used, by layer' }));
    var row = el('div', { class: 'charts' });
    groups.forEach(function (gr) {
      var ds = gr.curves.map(function (c) {
        return { label: fmtDepth(c.depth) + ' ' + u.depth + ' (sta ' + c.station + ')', data: c.points.map(function (pt) { return { x: pt[0], y: pt[1] }; }) };
      });
      row.appendChild(chart('py', gr.title, 'y (' + u.deflection + ')', 'p (' + u.soilReaction + ')', ds, { width: 230, height: 230, py: true }));
    });
    box.appendChild(row);
    return box;
  }

  // The moment-curvature tables the analysis used for the nonlinear
  // sections: one diagram for the sections' tables, one for the user sets.
  function momentCurvatureSection(p) {
    var u = p.units, box = el('div', { class: 'moment-curvature' });
    var tables = p.momentCurvature || [];
    if (!tables.length) return box;
    box.appendChild(el('h3', { text: 'Moment\u2013curvature of the nonlinear sections' }));
    var row = el('div', { class: 'charts' });
    [['section', 'Cross sections (set 1)', 'Cross section '], ['user', 'User-defined EI sets', 'Set ']].forEach(function (g) {
      var mine = tables.filter(function (t) { return t.source === g[0]; });
      if (!mine.length) return;
      var ds = mine.map(function (t) {
        return { label: g[2] + t.set + (t.axialThrust ? ', P = ' + fmt(t.axialThrust) + ' ' + u.force : ''),
                 data: t.points.map(function (pt) { return { x: pt[0], y: pt[1] }; }) };
      });
      row.appendChild(chart('moment-curvature', g[1], 'Curvature (' + u.curvature + ')', 'Moment (' + u.moment + ')', ds,
                            { width: 300, height: 230, py: true, names: ['\u03c6', 'M'] }));
    });
    box.appendChild(row);
    return box;
  }

  function stationTable(p) {
    var u = p.units;
    var head = ['Station', 'Depth (' + u.depth + ')', 'Deflection (' + u.deflection + ')', 'Slope (rad)', 'Moment (' + u.moment + ')',
                'Shear (' + u.shear + ')', 'Soil reaction (' + u.soilReaction + ')', 'Net force/station (' + u.force + ')', 'EI (' + u.EI + ')'];
    var rows = p.stations.rows.map(function (r) { return [String(r[0]), fmtDepth(r[1]), r[2], r[3] === null ? '\u2014' : r[3], r[4], r[5], r[6], r[7], r[8]]; });
    var d = el('details', { class: 'stations' }, [el('summary', { text: 'Station table (' + rows.length + ' stations)' }), table(head, rows)]);
    return d;
  }

  // The design checks: failures first, then by utilisation, each with a bar
  // (full width at a utilisation of 1); the bending utilisation against depth.
  function checksSection(d, problems) {
    var sec = el('section', { class: 'checks', id: 'checks' });
    var failing = d.checks.filter(function (c) { return !c.pass; }).length;
    sec.appendChild(el('h2', { text: 'Design checks' }));
    sec.appendChild(el('p', { class: 'meta' + (failing ? ' failed' : ''), text: d.checks.length + ' checks made \u00b7 ' +
      (failing ? failing + ' fail' + (failing === 1 ? 's' : '') : 'all pass') }));
    var rows = d.checks.slice().sort(function (a, b) {
      if (a.pass !== b.pass) return a.pass ? 1 : -1;
      return (b.utilisation === null ? Infinity : b.utilisation) - (a.utilisation === null ? Infinity : a.utilisation);
    });
    var t = el('table', { id: 'checks-table' });
    var hr = el('tr');
    ['Check', 'Item', 'Demand', 'Capacity', 'Unit', 'Utilisation', '', 'Depth', 'Problem', 'Result'].forEach(function (h) { hr.appendChild(el('th', { text: h })); });
    t.appendChild(el('thead', null, [hr]));
    var tb = el('tbody');
    rows.forEach(function (c) {
      var u = c.utilisation === null ? Infinity : c.utilisation;
      var tr = el('tr', { 'data-check': c.id, 'data-pass': String(c.pass), 'data-utilisation': String(u) });
      tr.appendChild(el('td', { class: 'text', text: c.title, title: c.formula }));
      tr.appendChild(el('td', { class: 'text', text: c.item }));
      tr.appendChild(el('td', { text: fmt(c.demand) }));
      tr.appendChild(el('td', { text: fmt(c.capacity) }));
      tr.appendChild(el('td', { class: 'text', text: c.unit }));
      tr.appendChild(el('td', { text: isFinite(u) ? u.toFixed(2) : '\u221e' }));
      var bar = el('span', { class: 'bar' + (c.pass ? '' : ' over') });
      bar.style.width = Math.min(100, 100 * (isFinite(u) ? u : 1)) + '%';
      tr.appendChild(el('td', { class: 'bar-cell' }, [bar]));
      tr.appendChild(el('td', { text: c.depth === null ? '\u2014' : fmtDepth(c.depth) }));
      tr.appendChild(el('td', { text: String(c.problem) }));
      tr.appendChild(el('td', { class: 'text' + (c.pass ? '' : ' failed'), text: c.pass ? 'pass' : 'FAIL' }));
      tb.appendChild(tr);
    });
    t.appendChild(tb);
    sec.appendChild(t);
    if (d.bending.length) {
      var byProblem = {};
      d.bending.forEach(function (b) { (byProblem[b.problem] = byProblem[b.problem] || []).push(b); });
      var ds = [];
      Object.keys(byProblem).forEach(function (k, i) {
        var name = problems.length > 1 ? 'problem ' + k + ', ' : '';
        ds.push({ label: name + 'first yield', data: byProblem[k].map(function (b) { return { x: b.yield, y: b.depth }; }), color: color(i) });
        ds.push({ label: name + 'plastic', data: byProblem[k].map(function (b) { return { x: b.plastic, y: b.depth }; }), color: color(i), dash: [3, 2] });
      });
      var u0 = problems.length ? problems[0].units : { depth: '' };
      sec.appendChild(el('div', { class: 'charts' }, [chart('bending-utilisation', 'Bending utilisation', 'Utilisation (\u2013)', 'Depth (' + u0.depth + ')', ds)]));
    }
    var notes = d.missing.map(function (m) { return 'Not checked: ' + m; }).concat(d.notes);
    if (notes.length) {
      var ul = el('ul', { class: 'check-notes' });
      notes.forEach(function (m) { ul.appendChild(el('li', { text: m })); });
      sec.appendChild(ul);
    }
    return sec;
  }

  // ---- the page ----
  function render(data, root) {
  var probs = data.problems;
  var first = probs.length ? probs[0] : null;
  root.appendChild(el('h1', { text: first ? first.title : 'torvek results' }));
  root.appendChild(el('p', { class: 'meta', text: 'Input ' + (data.input || data.base) + ' \u00b7 ' + probs.length + ' problem' + (probs.length === 1 ? '' : 's') +
                                           ' \u00b7 units: ' + (first ? first.units.system : '') + ' \u00b7 results schema ' + data.schemaVersion }));

  // Warnings and failures first, in words.
  var msgs = [];
  probs.forEach(function (p) {
    if (p.outcome !== 'completed') msgs.push(problemName(p) + ': ' + OUTCOME_WORDS[p.outcome] + (p.outcomeMessages.length ? ' (' + p.outcomeMessages.join('; ') + ')' : '') + '.');
  });
  data.stops.forEach(function (s) { msgs.push('The run stopped: ' + s); });
  if (!data.endedNormally) msgs.push('The run did not reach END OF ANALYSIS: the files may be incomplete.');
  data.warnings.forEach(function (s) { msgs.push('Warning: ' + s); });
  data.readErrors.forEach(function (s) { msgs.push('Not read: ' + s); });
  var mbox = el('div', { class: 'messages' + (msgs.length ? '' : ' ok'), id: 'messages', 'data-count': String(msgs.length) });
  if (msgs.length) {
    mbox.appendChild(el('strong', { text: 'Warnings and failures' }));
    var ul = el('ul');
    msgs.forEach(function (m) { ul.appendChild(el('li', { text: m })); });
    mbox.appendChild(ul);
  } else {
    mbox.appendChild(el('span', { text: 'Every problem completed; no warnings.' }));
  }
  root.appendChild(mbox);
  if (data.checks) root.appendChild(checksSection(data.checks, probs));

  // Summary of every problem.
  root.appendChild(el('h2', { text: 'Summary' }));
  var st = el('table', { id: 'summary' });
  var u0 = first ? first.units : {};
  var hr = el('tr');
  ['Problem', 'Outcome', 'Iterations', 'Max. deflection (' + u0.deflection + ')', 'at (' + u0.depth + ')', 'Max. moment (' + u0.moment + ')', 'at (' + u0.depth + ')',
   'Max. shear (' + u0.shear + ')', 'at (' + u0.depth + ')', 'Support forces (' + u0.force + ')'].forEach(function (h) { hr.appendChild(el('th', { text: h })); });
  st.appendChild(el('thead', null, [hr]));
  var sb = el('tbody');
  probs.forEach(function (p) {
    var tr = el('tr', { 'data-problem': String(p.index) });
    tr.appendChild(el('td', { class: 'text', text: problemName(p) }));
    tr.appendChild(el('td', { class: 'text' + (p.outcome === 'completed' ? '' : ' failed'), text: OUTCOME_WORDS[p.outcome] }));
    tr.appendChild(el('td', { text: p.iterations === null ? '\u2014' : String(p.iterations) }));
    ['deflection', 'moment', 'shear'].forEach(function (k) {
      var e = p.extremes[k];
      tr.appendChild(el('td', e ? { 'data-extreme': k, 'data-value': String(e.value), text: fmt(e.value) } : { text: '\u2014' }));
      tr.appendChild(el('td', { text: e ? fmtDepth(e.depth) : '\u2014' }));
    });
    var forces = [];
    p.supports.tieBacks.forEach(function (a) { forces.push('T' + a.number + ' ' + fmt(a.forcePerAnchor)); });
    p.supports.struts.forEach(function (a) { forces.push('S' + a.number + ' ' + fmt(a.forcePerAnchor)); });
    p.supports.nodeReactions.forEach(function (a) { forces.push('N' + a.number + ' ' + fmt(a.force)); });
    tr.appendChild(el('td', { class: 'text', text: forces.length ? forces.join(', ') : '\u2014' }));
    sb.appendChild(tr);
  });
  st.appendChild(sb);
  root.appendChild(st);

  // Stages (or a short- and long-term pair) overlaid on one set of axes.
  var withResults = probs.filter(function (p) { return p.hasResults; });
  if (withResults.length > 1) {
    var ov = el('section', { class: 'overlay', id: 'overlay' });
    ov.appendChild(el('h2', { text: (withResults.some(function (p) { return p.kind === 'stage'; }) ? 'Stages' : 'Problems') + ' overlaid' }));
    ov.appendChild(resultCharts(withResults, 'overlay', data.envelope));
    root.appendChild(ov);
  }

  // A run of construction stages: the sequence, and the envelope's largest
  // support forces.
  var stages = probs.filter(function (p) { return p.kind === 'stage'; });
  if (stages.length > 1) {
    var sq = el('section', { class: 'stages', id: 'stages' });
    sq.appendChild(el('h2', { text: 'Construction sequence' + (data.stagesCarried ? ' (stages carried: supports act from their installation)' : '') }));
    sq.appendChild(sequenceSketch(stages));
    var env = data.envelope;
    if (env && env.supports.length) {
      var eu = stages[0].units;
      sq.appendChild(el('h3', { text: 'Largest support forces over the stages' }));
      sq.appendChild(table(['Support', 'Depth (' + eu.depth + ')', 'Horizontal force/station (' + eu.force + ')', 'Force per support (' + eu.force + ')', 'Stage', 'Stages present'],
        env.supports.map(function (s) {
          return [(s.kind === 'strut' ? 'Strut' : 'Tie-back') + ' at station ' + s.station, fmtDepth(s.depth), s.horizontalForcePerStation,
                  s.forcePerAnchor, String(s.stage), s.stagesPresent.join(', ')];
        }), 'envelope-supports'));
    }
    root.appendChild(sq);
  }

  probs.forEach(function (p) {
    var sec = el('section', { class: 'problem', id: 'problem-' + p.index, 'data-problem': String(p.index) });
    sec.appendChild(el('h2', { text: problemName(p) + ' \u2014 ' + p.title }));
    var info = [OUTCOME_WORDS[p.outcome]];
    if (p.iterations !== null) info.push(p.iterations + ' iterations');
    sec.appendChild(el('p', { class: 'meta' + (p.outcome === 'completed' ? '' : ' failed'), text: info.join(' \u00b7 ') }));
    var k = probs.indexOf(p);
    var installed = p.kind === 'stage' ? installedSupports(p, k > 0 && probs[k - 1].kind === 'stage' ? probs[k - 1] : null) : null;
    var top = el('div', { class: 'row' }, [sketch(p, installed)]);
    var sup = supportRows(p);
    var side = el('div');
    if (sup.rows.length) { side.appendChild(el('h3', { text: 'Supports' })); side.appendChild(table(sup.head, sup.rows)); }
    if (p.supports.restraints.length) {
      side.appendChild(el('h3', { text: 'Restraints' }));
      side.appendChild(table(['Station', 'Depth (' + p.units.depth + ')', 'Force (' + p.units.force + ')', 'Moment (' + p.units.moment + ')'],
        p.supports.restraints.map(function (r) { return [String(r.station), fmtDepth(r.depth), r.force, r.moment]; })));
    }
    if (p.supports.nodeReactions.length) {
      side.appendChild(el('h3', { text: 'Node reactions' }));
      side.appendChild(table(['Point', 'Station', 'Depth (' + p.units.depth + ')', 'Force (' + p.units.force + ')'],
        p.supports.nodeReactions.map(function (r) { return [String(r.number), String(r.station), fmtDepth(r.depth), r.force]; })));
    }
    top.appendChild(side);
    sec.appendChild(top);
    if (p.hasResults) {
      sec.appendChild(el('h3', { text: 'Results against depth' }));
      sec.appendChild(resultCharts([p], 'problem-' + p.index));
    }
    sec.appendChild(pressureSection(p));
    sec.appendChild(pyCurveSection(p));
    sec.appendChild(momentCurvatureSection(p));
    if (p.hasResults) sec.appendChild(stationTable(p));
    root.appendChild(sec);
  });
  }

  window.torvekReport = { render: render, resultCharts: resultCharts, problemName: problemName, fmt: fmt };
  var embedded = document.getElementById('results-data');
  if (embedded) {
    render(JSON.parse(embedded.textContent), document.getElementById('report'));
    document.body.setAttribute('data-ready', 'true');
  }
})();
