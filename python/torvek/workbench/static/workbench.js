// The torvek workbench page: a model form built from the model's fields
// (torvek fields), a sketch of the wall to scale, runs through the server and
// their results drawn by the HTML report's own code (report.js).
(function () {
  'use strict';
  var LAYOUT = window.TORVEK_LAYOUT;
  // The token comes in the printed address. The page takes it out of the address bar
  // and the history at once, so that it is not left where another program or person can
  // read it, and keeps it for this tab (a reload still works) in the tab's own storage.
  var TOKEN = (function () {
    var q = new URLSearchParams(location.search), t = q.get('token');
    try {
      if (t) sessionStorage.setItem('torvek-token', t); else t = sessionStorage.getItem('torvek-token');
    } catch (e) { /* storage refused: the token lives in this page only */ }
    if (q.has('token')) {
      q.delete('token');
      var rest = q.toString();
      history.replaceState(null, '', location.pathname + (rest ? '?' + rest : '') + location.hash);
    }
    return t || '';
  })();
  var FIELDS = {};            // record id -> key -> field description
  var UNITS = {};             // kind of quantity -> the units offered for it (torvek fields)
  var model = {};             // the model, shaped as its TOML file
  var modelName = 'model';
  var diagnostics = [];       // from the server's check of the model
  var localErrors = {};       // path -> message, from the form itself
  var runs = [];              // the server's runs, newest last
  var shownRun = null;
  var validateTimer = null, validateSeq = 0;

  function $(id) { return document.getElementById(id); }
  function el(tag, attrs, children) {
    var e = document.createElement(tag);
    if (attrs) for (var k in attrs) {
      if (attrs[k] === undefined || attrs[k] === null) continue;
      if (k === 'text') e.textContent = attrs[k];
      else if (k === 'class') e.className = attrs[k];
      else e.setAttribute(k, attrs[k]);
    }
    (children || []).forEach(function (c) { if (c) e.appendChild(typeof c === 'string' ? document.createTextNode(c) : c); });
    return e;
  }
  function status(text, cls) { var s = $('status'); s.textContent = text; s.className = cls || ''; }

  // ---- the server -----------------------------------------------------------
  function api(method, path, body) {
    var opts = { method: method, headers: { 'X-Torvek-Token': TOKEN } };
    if (body !== undefined) { opts.body = JSON.stringify(body); opts.headers['Content-Type'] = 'application/json'; }
    return fetch('/api/' + path, opts).then(function (r) {
      return r.json().catch(function () { return {}; }).then(function (j) {
        if (r.status === 403 && TOKEN) { try { sessionStorage.removeItem('torvek-token'); } catch (e) { /* ignore */ } }
        if (!r.ok) { var e = new Error(j.error || ('HTTP ' + r.status)); e.data = j; e.status = r.status; throw e; }
        return j;
      });
    });
  }

  // ---- paths into the model ---------------------------------------------------
  function steps(path) { return path.split('.').map(function (s) { return /^\d+$/.test(s) ? Number(s) : s; }); }
  function getPath(obj, path) {
    var o = obj;
    steps(path).forEach(function (s) { o = (o === undefined || o === null) ? undefined : o[s]; });
    return o;
  }
  function setPath(obj, path, value) {
    var st = steps(path), o = obj;
    for (var i = 0; i < st.length - 1; i++) {
      if (o[st[i]] === undefined || o[st[i]] === null || typeof o[st[i]] !== 'object') o[st[i]] = typeof st[i + 1] === 'number' ? [] : {};
      o = o[st[i]];
    }
    var last = st[st.length - 1];
    if (value === undefined) { if (Array.isArray(o)) o[last] = undefined; else delete o[last]; } else o[last] = value;
    prune(obj);
    // A stage's [stage.wall] or [stage.analysis] left empty changes nothing: drop it. (Other
    // empty sections of a stage stay: there an empty section removes that section.)
    var sm = /^(stage\.\d+)\.(wall|analysis)\./.exec(path);
    if (sm && value === undefined) {
      var t = getPath(obj, sm[1] + '.' + sm[2]);
      if (t && typeof t === 'object' && !Object.keys(t).length) delete getPath(obj, sm[1])[sm[2]];
    }
  }
  // Empty tables left by cleared fields are dropped, so they do not reach the file.
  function prune(o) {
    if (!o || typeof o !== 'object' || Array.isArray(o)) return;
    Object.keys(o).forEach(function (k) {
      var v = o[k];
      if (v && typeof v === 'object' && !Array.isArray(v)) { prune(v); if (!Object.keys(v).length && k !== 'cross_section') delete o[k]; }
    });
  }

  // ---- field descriptions -------------------------------------------------------
  function describe(f) {
    var d = { key: f.key, label: f.label, meaning: f.meaning, type: f.type, unitUS: '', unitSI: '', quantity: 'none', allowed: '' };
    var leaf = f.key.split('.').pop();
    var rec = f.rec && FIELDS[f.rec];
    var src = rec && (rec[f.from || leaf] || (f.like && rec[f.like]));
    if (src) {
      d.type = d.type || src.type; d.unitUS = src.unitUS; d.unitSI = src.unitSI; d.quantity = src.quantity;
      d.meaning = d.meaning || src.meaning; d.allowed = src.allowed;
    }
    if (f.choices) d.type = 'choice';
    if (f.bool) d.type = 'bool';
    d.type = d.type || 'real';
    d.label = d.label || leaf.replace(/_/g, ' ');
    return d;
  }
  function unitSystem() { return (model.analysis && String(model.analysis.units).toUpperCase() === 'SI') ? 'SI' : 'US'; }
  function defaultUnit(d) { return unitSystem() === 'SI' ? d.unitSI : d.unitUS; }

  // "120 in" -> [120, 'in']; 120 -> [120, ''].
  function splitQuantity(v) {
    if (v === undefined || v === null) return ['', ''];
    if (typeof v === 'number') return [String(v), ''];
    var m = String(v).trim().match(/^([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*(.*)$/);
    return m ? [m[1], m[2]] : [String(v), ''];
  }
  function isNumber(s) { return /^[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?$/.test(String(s).trim()); }

  // ---- the form --------------------------------------------------------------------
  var uid = 0;
  function fieldRow(f, base, item) {
    var d = describe(f);
    var path = (f.abs ? f.abs : base + '.' + f.key);
    var id = 'f' + (++uid);
    var msgId = id + '-msg';
    var wrap = el('div', { class: 'field', 'data-path': path, 'data-key': f.key });
    var unitText = defaultUnit(d);
    var label = el('label', { for: id, title: d.meaning || '' }, [d.label]);
    wrap.appendChild(label);
    var current = getPath(model, path);
    var input, unitSel = null;
    if (d.type === 'choice') {
      input = el('select', { id: id, 'aria-describedby': msgId });
      input.appendChild(el('option', { value: '', text: '\u2014' }));
      f.choices.forEach(function (c) { input.appendChild(el('option', { value: c, text: c.replace(/_/g, ' ') })); });
      if (current !== undefined && f.choices.indexOf(String(current)) < 0) input.appendChild(el('option', { value: String(current), text: String(current) }));
      input.value = current === undefined ? '' : String(current);
    } else if (d.type === 'bool') {
      input = el('input', { id: id, type: 'checkbox', 'aria-describedby': msgId });
      input.checked = current === true || current === 1;
    } else if (d.type === 'grid') {
      input = gridEditor(f, path, current, id, msgId);
    } else if (d.type === 'rows') {
      input = el('textarea', { id: id, rows: 4, cols: 22, 'aria-describedby': msgId, placeholder: 'y, p per line' });
      input.value = Array.isArray(current) ? current.map(function (r) { return r.join(', '); }).join('\n') : '';
    } else {
      input = el('input', { id: id, type: 'text', inputmode: d.type === 'text' ? 'text' : 'decimal', 'aria-describedby': msgId,
                            size: d.type === 'text' ? 24 : 10, autocomplete: 'off' });
      var q = d.type === 'text' ? [current === undefined ? '' : String(current), ''] : splitQuantity(current);
      input.value = q[0];
      var units = unitText ? (UNITS[d.quantity] || [unitText]).slice() : [];
      if (units.length) {
        var chosen = q[1] || unitText;
        if (units.indexOf(chosen) < 0) units.unshift(chosen);
        if (units.indexOf(unitText) < 0) units.unshift(unitText);
        unitSel = el('select', { class: 'unit', 'aria-label': d.label + ' unit', id: id + '-unit' });
        units.forEach(function (u) { unitSel.appendChild(el('option', { value: u, text: u })); });
        unitSel.value = chosen;
      }
      if (f.def !== undefined && current === undefined) input.placeholder = String(f.def);
      if (f.us && current === undefined) input.placeholder = unitSystem() === 'SI' ? f.si : f.us;
    }
    var box = el('span', { class: 'control' }, [input]);
    if (unitSel) box.appendChild(unitSel);
    wrap.appendChild(box);
    var hint = [];
    if (d.allowed) hint.push(d.allowed);
    wrap.appendChild(el('div', { class: 'msg', id: msgId }));
    if (d.meaning) wrap.title = d.meaning + (hint.length ? ' (' + hint.join('; ') + ')' : '');

    function commit() {
      delete localErrors[path];
      var v;
      if (d.type === 'choice') v = input.value === '' ? undefined : input.value;
      else if (d.type === 'bool') v = input.checked;
      else if (d.type === 'grid') return;  // the grid commits its own rows
      else if (d.type === 'rows') {
        var rows = input.value.split(/\n/).map(function (l) { return l.trim(); }).filter(Boolean);
        var bad = false;
        v = rows.map(function (l) {
          var parts = l.split(/[\s,;]+/).filter(Boolean);
          if (parts.length !== 2 || !parts.every(isNumber)) bad = true;
          return parts.map(Number);
        });
        if (bad) localErrors[path] = 'each line needs two numbers: y, p';
        if (!rows.length) v = undefined;
      } else if (d.type === 'text') v = input.value === '' ? undefined : input.value;
      else {
        var t = input.value.trim();
        if (t === '') v = undefined;
        else if (!isNumber(t)) { localErrors[path] = '"' + t + '" is not a number'; v = t; }
        else if (d.type === 'integer' && !/^[-+]?\d+$/.test(t)) { localErrors[path] = t + ' is not a whole number'; v = t; }
        else if (d.type === 'integer' || !unitSel) v = Number(t);
        else v = t + ' ' + unitSel.value;
      }
      setPath(model, path, v);
      if (f.key === 'cross_section.nonlinear') keepKindKeys(getPath(model, path.slice(0, path.lastIndexOf('.'))), !!v);
      if (f.key === 'units' || f.key === 'type' || f.key === 'model' || f.rerender) renderForm();
      changed();
    }
    if (d.type !== 'grid') input.addEventListener(d.type === 'choice' || d.type === 'bool' ? 'change' : 'input', commit);
    if (unitSel) unitSel.addEventListener('change', commit);
    void item;
    return wrap;
  }

  // A section turned nonlinear (or back) keeps only what both kinds share: the
  // keys of the other kind would be refused by the model.
  var SHARED_SECTION_KEYS = ['name', 'nonlinear', 'E', 'equivalent_diameter', 'width', 'depth', 'web_thickness', 'flange_thickness', 'shape', 'aisc_subtype'];
  function keepKindKeys(xs, nonlinear) {
    if (!xs || typeof xs !== 'object') return;
    Object.keys(xs).forEach(function (k) { if (SHARED_SECTION_KEYS.indexOf(k) < 0) delete xs[k]; });
    if (!nonlinear) { delete xs.nonlinear; xs.type = 'general'; }
  }

  function visible(f, item) {
    if (!f.when) return true;
    var t = item && item.type, m = item && item.model;
    var xs = item && item.cross_section && typeof item.cross_section === 'object' ? item.cross_section : null;
    var nl = !!(xs && (xs.nonlinear === true || xs.nonlinear === 1));
    if (f.when === 'elastic') return !nl;
    if (f.when === 'nonlinear') return nl;
    if (f.when === 'user_ei') return nl && xs.type === 'user_ei';
    if (f.when === 'geometry') return nl && xs.type !== 'user_ei';
    if (f.when === 'anchor') return t !== 'restraint';
    if (f.when === 'tie_back') return t === undefined || t === 'tie_back';
    if (f.when === 'restraint') return t === 'restraint';
    if (f.when === 'rock') return m === 'rock' || m === 'weak_rock';
    if (f.when === 'soil') return m !== 'rock' && m !== 'weak_rock';
    return true;
  }

  // A table of numbers as rows of cells, each column headed by its name and unit
  // (the unit field beside it, else the column's default unit).
  function gridEditor(f, path, current, id, msgId) {
    var rows = Array.isArray(current) ? current.map(function (r) { return Array.isArray(r) ? r.slice() : [r]; }) : [];
    var base = path.slice(0, path.lastIndexOf('.'));
    var box = el('div', { class: 'grid', id: id, role: 'group', 'aria-describedby': msgId, 'data-grid': path });
    var table = el('table', { class: 'grid-table' });
    var head = el('tr');
    f.cols.forEach(function (c) {
      var unit = c.unitKey ? (getPath(model, base + '.' + c.unitKey) || (unitSystem() === 'SI' ? c.si : c.us)) : '';
      if (!c.unitKey && c.rec && FIELDS[c.rec] && FIELDS[c.rec][c.name]) unit = unitSystem() === 'SI' ? FIELDS[c.rec][c.name].unitSI : FIELDS[c.rec][c.name].unitUS;
      head.appendChild(el('th', { scope: 'col', title: c.rec && FIELDS[c.rec] && FIELDS[c.rec][c.name] ? FIELDS[c.rec][c.name].meaning : '' },
                          [c.name.replace(/_/g, ' ') + (unit ? ' (' + unit + ')' : '')]));
    });
    head.appendChild(el('th', { scope: 'col' }, ['']));
    table.appendChild(head);
    function commitGrid() {
      delete localErrors[path];
      var bad = null, out = [];
      table.querySelectorAll('tr[data-row]').forEach(function (tr, r) {
        var cells = Array.prototype.map.call(tr.querySelectorAll('input'), function (i) { return i.value.trim(); });
        if (cells.every(function (c) { return c === ''; })) return;
        cells.forEach(function (c, k) { if (!isNumber(c) && bad === null) bad = 'row ' + (r + 1) + ', ' + f.cols[k].name + ': "' + c + '" is not a number'; });
        out.push(cells.map(function (c) { return isNumber(c) ? Number(c) : c; }));
      });
      if (bad) localErrors[path] = bad;
      setPath(model, path, out.length ? out : undefined);
      changed();
    }
    function addRow(values, focus) {
      var tr = el('tr', { 'data-row': '' });
      f.cols.forEach(function (c, k) {
        var inp = el('input', { type: 'text', inputmode: 'decimal', size: 9, autocomplete: 'off', 'aria-label': f.label + ' ' + c.name });
        inp.value = values && values[k] !== undefined ? String(values[k]) : '';
        inp.addEventListener('input', commitGrid);
        tr.appendChild(el('td', null, [inp]));
      });
      var rm = el('button', { type: 'button', class: 'row-remove', 'aria-label': 'Remove this row', text: '\u00d7' });
      rm.addEventListener('click', function () { tr.remove(); commitGrid(); });
      tr.appendChild(el('td', null, [rm]));
      table.appendChild(tr);
      if (focus) tr.querySelector('input').focus();
    }
    rows.forEach(function (r) { addRow(r); });
    box.appendChild(table);
    var add = el('button', { type: 'button', class: 'row-add', text: 'Add a row', 'data-add-row': path });
    add.addEventListener('click', function () { addRow(null, true); });
    box.appendChild(add);
    return box;
  }

  function tableBlock(block, pathOverride) {
    var path = pathOverride || block.path;
    var fs = el('fieldset', { class: 'table', 'data-path': path });
    fs.appendChild(el('legend', { text: block.title }));
    block.fields.forEach(function (f) { fs.appendChild(fieldRow(f, path, null)); });
    return fs;
  }

  function arrayBlock(arr, pathOverride) {
    var arrPath = pathOverride || arr.path;
    arr = Object.assign({}, arr, { path: arrPath });
    var box = el('div', { class: 'array', 'data-path': arr.path });
    var list = getPath(model, arr.path);
    if (!Array.isArray(list)) list = [];
    list.forEach(function (item, i) {
      if (!item) return;
      var base = arr.path + '.' + i;
      var fs = el('fieldset', { class: 'item', 'data-path': base });
      fs.appendChild(el('legend', { text: arr.title + ' ' + (i + 1) }));
      arr.fields.forEach(function (f) { if (visible(f, item)) fs.appendChild(fieldRow(f, base, item)); });
      (arr.arrays || []).forEach(function (sub) { if (visible(sub, item)) { var sb = arrayBlock(sub, base + '.' + sub.key); sb.insertBefore(el('h4', { text: sub.title + 's' }), sb.firstChild); fs.appendChild(sb); } });
      if (arr.stage) fs.appendChild(stageEditor(i, item));
      var rm = el('button', { type: 'button', class: 'remove', text: 'Remove ' + arr.title.toLowerCase() + ' ' + (i + 1) });
      rm.addEventListener('click', function () {
        var l = getPath(model, arr.path); l.splice(i, 1);
        if (!l.length) setPath(model, arr.path, undefined);
        renderForm(); changed();
      });
      fs.appendChild(rm);
      fs.appendChild(el('div', { class: 'msg' }));
      box.appendChild(fs);
    });
    var add = el('button', { type: 'button', class: 'add', 'data-add': arr.path, text: arr.add });
    add.addEventListener('click', function () {
      var l = getPath(model, arr.path);
      if (!Array.isArray(l)) { setPath(model, arr.path, []); l = getPath(model, arr.path); }
      var item = {};
      arr.fields.forEach(function (f) { if (f.def !== undefined && f.key.indexOf('.') < 0) item[f.key] = f.def; });
      arr.fields.forEach(function (f) {
        if (f.def !== undefined && f.key.indexOf('.') > 0) setPath(item, f.key, f.def);
      });
      l.push(item);
      renderForm(); changed();
      var items = document.querySelectorAll('.array[data-path="' + arr.path + '"] > fieldset.item');
      var first = items.length && items[items.length - 1].querySelector('input, select, textarea');
      if (first) first.focus();
    });
    box.appendChild(add);
    if (arr.note) box.appendChild(el('p', { class: 'hint', text: arr.note }));
    box.appendChild(el('div', { class: 'msg' }));
    return box;
  }

  // ---- stages ----------------------------------------------------------------------
  var STAGES = LAYOUT.sections.filter(function (s) { return s.replaced; })[0].replaced;
  var sketchStage = 0;     // 0: the model's own sections; n: after stage n
  function copy(v) { return v === undefined ? undefined : JSON.parse(JSON.stringify(v)); }
  function isEmpty(v) { return Array.isArray(v) ? v.length === 0 : (v && typeof v === 'object' && !Object.keys(v).length); }
  // The problem a stage stands for: the model's sections with every stage up to
  // it applied (analysis and wall key by key, other sections whole, empty removes).
  function effectiveModel(upto) {
    var m = copy(model) || {};
    var stages = Array.isArray(model.stage) ? model.stage : [];
    delete m.stage;
    for (var i = 0; i < Math.min(upto, stages.length); i++) {
      var st = stages[i] || {};
      Object.keys(st).forEach(function (k) {
        if (k === 'title' || k === 'continuation') return;
        if ((k === 'analysis' || k === 'wall') && st[k] && typeof st[k] === 'object' && !Array.isArray(st[k])) {
          m[k] = Object.assign({}, m[k] || {}, copy(st[k]));
        } else if (isEmpty(st[k])) delete m[k];
        else m[k] = copy(st[k]);
      });
    }
    return m;
  }
  function count(v, what) {
    var n = Array.isArray(v) ? v.length : 0;
    return n + ' ' + what + (n === 1 ? '' : 's');
  }
  // What a stage changes, in words: the keys it gives and the sections it replaces or removes.
  function stageChanges(i) {
    var st = (model.stage || [])[i] || {};
    var out = [];
    if (st.title) out.push('title');
    ['analysis', 'wall'].forEach(function (k) {
      if (st[k] && typeof st[k] === 'object') Object.keys(st[k]).forEach(function (kk) {
        var v = st[k][kk];
        out.push(kk.replace(/_/g, ' ') + ' \u2192 ' + (typeof v === 'object' ? 'changed' : String(v)));
      });
    });
    STAGES.forEach(function (r) {
      if (!(r.key in st)) return;
      if (isEmpty(st[r.key])) out.push(r.title.toLowerCase() + ' removed');
      else out.push(r.title.toLowerCase() + ' replaced' + (Array.isArray(st[r.key]) ? ' (' + count(st[r.key], 'entry').replace('entrys', 'entries') + ')' : ''));
    });
    if (st.continuation !== undefined) out.push('continuation ' + st.continuation);
    return out.length ? out : ['nothing yet: the stage repeats the one before'];
  }
  function findBlock(r) {
    var found = null;
    LAYOUT.sections.forEach(function (s) {
      (s.arrays || []).forEach(function (a) { if (r.array && a.path === r.array) found = a; });
      if (r.table) {
        if (s.path === r.table && s.fields) found = { path: s.path, title: s.title, fields: s.fields, tables: s.tables };
        (s.tables || []).forEach(function (t) { if (t.path === r.table) found = t; });
        if (s.after && s.after.path === r.table) found = s.after;
      }
    });
    return found;
  }
  function stageEditor(i, item) {
    var box = el('div', { class: 'stage-changes', 'data-stage': String(i + 1) });
    box.appendChild(el('p', { class: 'stage-summary', 'data-stage-summary': String(i + 1) },
                       [el('strong', { text: 'Changes: ' }), stageChanges(i).join('; ')]));
    var show = el('button', { type: 'button', class: 'stage-show', text: 'Show this stage in the sketch' });
    show.addEventListener('click', function () { sketchStage = i + 1; drawSketch(); });
    box.appendChild(show);
    STAGES.forEach(function (r) {
      var path = 'stage.' + i + '.' + r.key;
      var has = r.key in item;
      var mode = !has ? 'same' : (isEmpty(item[r.key]) ? 'removed' : 'changed');
      var id = 'f' + (++uid);
      var row = el('div', { class: 'field stage-mode', 'data-path': path + '#mode' });
      row.appendChild(el('label', { for: id, text: r.title }));
      var sel = el('select', { id: id, 'data-stage-section': r.key });
      [['same', 'as in the stage before'], ['changed', 'changed in this stage'], ['removed', 'removed in this stage']].forEach(function (o) {
        sel.appendChild(el('option', { value: o[0], text: o[1] }));
      });
      sel.value = mode;
      sel.addEventListener('change', function () {
        var st = model.stage[i];
        if (sel.value === 'same') delete st[r.key];
        else if (sel.value === 'removed') st[r.key] = r.array ? [] : {};
        else {
          // Start from what the stage before has, so only the change is to be typed.
          var before = effectiveModel(i)[r.key];
          st[r.key] = before !== undefined ? copy(before) : (r.array ? [{}] : {});
        }
        sketchStage = i + 1;
        renderForm(); changed();
      });
      row.appendChild(el('span', { class: 'control' }, [sel]));
      box.appendChild(row);
      if (mode === 'changed') {
        var blk = findBlock(r);
        if (blk) box.appendChild(r.array ? arrayBlock(blk, path) : tableBlock(blk, path));
        // A table inside the section (the pressure table of the earth pressure) comes with it.
        (blk && blk.tables || []).forEach(function (t) {
          if (t.path.indexOf(r.table + '.') === 0) box.appendChild(tableBlock(t, 'stage.' + i + '.' + t.path));
        });
      }
    });
    return box;
  }

  function renderForm() {
    var open = {};
    document.querySelectorAll('#sections details').forEach(function (d) { open[d.id] = d.open; });
    var focused = document.activeElement && document.activeElement.closest && document.activeElement.closest('.field');
    var focusPath = focused && focused.getAttribute('data-path');
    var host = $('sections');
    host.textContent = '';
    LAYOUT.sections.forEach(function (s, i) {
      var det = el('details', { id: 'sec-' + s.id, 'data-section': s.id });
      det.open = open['sec-' + s.id] === undefined ? i < 3 : open['sec-' + s.id];
      det.appendChild(el('summary', { text: s.title }));
      if (s.fields) det.appendChild(tableBlock(s));
      (s.arrays || []).forEach(function (a) { det.appendChild(arrayBlock(a)); });
      (s.tables || []).forEach(function (t) { det.appendChild(tableBlock(t)); });
      if (s.after) det.appendChild(tableBlock(s.after));
      host.appendChild(det);
    });
    $('model-name').textContent = modelName;
    showDiagnostics();
    if (focusPath) {
      var again = document.querySelector('.field[data-path="' + focusPath + '"] input, .field[data-path="' + focusPath + '"] select');
      if (again) again.focus();
    }
  }

  // ---- messages at their fields ---------------------------------------------------
  function targetFor(path) {
    if (!path) return null;
    var p = path;
    while (p) {
      var e = document.querySelector('[data-path="' + p + '"]');
      if (e) return e;
      p = p.indexOf('.') >= 0 ? p.slice(0, p.lastIndexOf('.')) : '';
    }
    return null;
  }
  function showDiagnostics() {
    document.querySelectorAll('[data-path].invalid, [data-path].warn').forEach(function (e) {
      e.classList.remove('invalid', 'warn');
      var m = e.querySelector(':scope > .msg'); if (m) m.textContent = '';
      var c = e.querySelector(':scope > .control > input, :scope > .control > select, :scope > .control > textarea');
      if (c) c.removeAttribute('aria-invalid');
    });
    var general = [];
    var all = diagnostics.slice();
    Object.keys(localErrors).forEach(function (p) { all.unshift({ path: p, message: localErrors[p], severity: 'error', local: true }); });
    var seen = {};
    all.forEach(function (d) {
      var t = targetFor(d.path);
      if (!t) { general.push(d); return; }
      var key = t.getAttribute('data-path');
      if (seen[key] && d.local === undefined && seen[key].local) return;  // the form's own message first
      seen[key] = d;
      t.classList.add(d.severity === 'warning' ? 'warn' : 'invalid');
      var m = t.querySelector(':scope > .msg');
      if (m) m.textContent = (m.textContent ? m.textContent + ' \u00b7 ' : '') + (d.severity === 'warning' ? 'Warning: ' : '') + d.message;
      var c = t.querySelector(':scope > .control > input, :scope > .control > select, :scope > .control > textarea');
      if (c && d.severity !== 'warning') c.setAttribute('aria-invalid', 'true');
      // A closed section with a message opens, so the message is seen.
      var det = t.closest('details'); if (det && d.severity !== 'warning') det.open = true;
    });
    var box = $('model-messages');
    box.textContent = '';
    if (general.length) {
      var ul = el('ul');
      general.forEach(function (d) { ul.appendChild(el('li', { class: d.severity, text: (d.severity === 'warning' ? 'Warning: ' : '') + (d.text || d.message) })); });
      box.appendChild(ul);
    }
    var nErr = all.filter(function (d) { return d.severity !== 'warning'; }).length;
    document.body.setAttribute('data-errors', String(nErr));
  }

  // One check at a time: the server counts checks in the same queue as runs, so a page
  // that sent one per keystroke would crowd itself out. A change made while a check is on
  // its way makes that check's answer stale; the next one starts as soon as it is back.
  var validating = false, modelVersion = 0;
  function validate() {
    if (validating) return;
    validating = true;
    var version = modelVersion, seq = ++validateSeq, retry = false;
    document.body.setAttribute('data-validated', 'pending');
    return api('POST', 'validate', { model: model }).then(function (r) {
      if (version !== modelVersion) return;
      diagnostics = r.diagnostics || [];
      showDiagnostics();
      document.body.setAttribute('data-validated', String(seq));
    }).catch(function (e) {
      if (version !== modelVersion) return;
      if (e.status === 429) {  // the server is busy with analyses: check again in a moment
        status('The server is busy; the model will be checked when it has room.', 'busy');
        retry = true;
        return;
      }
      diagnostics = [{ path: null, message: e.message, severity: 'error' }];
      showDiagnostics();
      document.body.setAttribute('data-validated', String(seq));
    }).then(function () {
      validating = false;
      if (version !== modelVersion) validate();
      else if (retry) { clearTimeout(validateTimer); validateTimer = setTimeout(validate, 2000); }
    });
  }

  function changed() {
    document.querySelectorAll('[data-stage-summary]').forEach(function (p) {
      var i = Number(p.getAttribute('data-stage-summary')) - 1;
      p.textContent = '';
      p.appendChild(el('strong', { text: 'Changes: ' }));
      p.appendChild(document.createTextNode(stageChanges(i).join('; ')));
    });
    drawSketch();
    showDiagnostics();
    modelVersion++;
    clearTimeout(validateTimer);
    document.body.setAttribute('data-validated', 'pending');
    validateTimer = setTimeout(validate, 350);
  }

  // ---- the sketch to scale -------------------------------------------------------------
  var TO_M = { in: 0.0254, ft: 0.3048, mm: 0.001, cm: 0.01, m: 1 };
  function length(v, usDefault, siDefault) {
    if (v === undefined || v === null || v === '') return null;
    var q = splitQuantity(v);
    if (!isNumber(q[0])) return null;
    var u = q[1] || (unitSystem() === 'SI' ? siDefault : usDefault);
    if (!(u in TO_M)) return null;
    return Number(q[0]) * TO_M[u];
  }
  function currentModel() { return model; }
  function drawSketch() {
    var host = $('sketch');
    host.textContent = '';
    var NS = 'http://www.w3.org/2000/svg';
    function add(parent, tag, a, text) {
      var e = document.createElementNS(NS, tag);
      for (var k in a) e.setAttribute(k, a[k]);
      if (text !== undefined) e.textContent = text;
      parent.appendChild(e);
      return e;
    }
    var nStages = Array.isArray(currentModel().stage) ? currentModel().stage.length : 0;
    if (sketchStage > nStages) sketchStage = nStages;
    var pick = $('sketch-stage');
    pick.textContent = '';
    pick.appendChild(el('option', { value: '0', text: nStages ? 'Stage 1 (the model\u2019s sections)' : 'The model' }));
    for (var si_ = 1; si_ <= nStages; si_++) {
      var t = currentModel().stage[si_ - 1] && currentModel().stage[si_ - 1].title;
      pick.appendChild(el('option', { value: String(si_), text: 'Stage ' + (si_ + 1) + (t ? ': ' + t : '') }));
    }
    pick.value = String(sketchStage);
    pick.disabled = !nStages;
    var model = effectiveModel(sketchStage);  // the problem of the stage shown
    host.setAttribute('data-stage', String(sketchStage));
    var an = model.analysis || {}, w = model.wall || {};
    var si = unitSystem() === 'SI';
    var toe = length(w.toe, 'in', 'm');
    if (toe === null && isFinite(Number(an.increments))) {
      var h = length(an.increment_length, 'in', 'm');
      if (h !== null) toe = Number(an.increments) * h;
    }
    var exc = length(w.excavation, 'in', 'm');
    var W = 340, H = 380, m = 28;
    var svg = add(host, 'svg', { width: W, height: H, viewBox: '0 0 ' + W + ' ' + H, role: 'img', id: 'wall-sketch',
                                 'aria-label': 'Sketch of the wall to scale' });
    if (!(toe > 0)) {
      add(svg, 'text', { x: 10, y: 20, class: 'note' }, 'Give the increments and their length (or the toe) to see the wall.');
      return;
    }
    var scale = (H - 2 * m) / toe;               // pixels per metre, both ways
    var x0 = W / 2;
    function Y(z) { return m + z * scale; }
    var halfW = (W / 2 - 8) / scale;             // metres shown each side
    svg.setAttribute('data-scale', String(scale));
    svg.setAttribute('data-toe', String(toe));
    // Soil layers, behind the wall from the top, in front from the excavation.
    var colors = ['#e9dcb5', '#d7c49a', '#cdb98a', '#bfae8c', '#b9a58a', '#c8c0a8'];
    (Array.isArray(model.soil) ? model.soil : []).forEach(function (s, i) {
      if (!s) return;
      var top = length(s.top, 'in', 'm'); var bot = length(s.bottom, 'in', 'm');
      if (top === null) top = 0;
      if (bot === null) { var nx = model.soil[i + 1]; bot = nx ? length(nx.top, 'in', 'm') : null; }
      if (bot === null || bot > toe * 1.15) bot = toe * 1.15;
      if (bot <= top) return;
      var yTop = Y(Math.max(0, top)), yBot = Math.min(H - 2, Y(bot));
      add(svg, 'rect', { x: x0 - halfW * scale, y: yTop, width: halfW * scale, height: yBot - yTop, fill: colors[i % colors.length], class: 'layer', 'data-layer': i + 1 });
      var fTop = Math.max(top, exc || 0);
      if (bot > fTop) add(svg, 'rect', { x: x0, y: Y(fTop), width: halfW * scale, height: Math.min(H - 2, Y(bot)) - Y(fTop), fill: colors[i % colors.length], class: 'layer' });
      add(svg, 'text', { x: 6, y: yTop + 12, class: 'label' }, (i + 1) + ' ' + String(s.model || '').replace(/_/g, ' '));
    });
    // Ground lines.
    add(svg, 'line', { x1: x0 - halfW * scale, y1: Y(0), x2: x0, y2: Y(0), class: 'ground' });
    if (exc !== null) {
      add(svg, 'line', { x1: x0, y1: Y(exc), x2: W - 4, y2: Y(exc), class: 'ground', id: 'sketch-excavation', 'data-depth': String(exc) });
      add(svg, 'text', { x: W - 6, y: Y(exc) - 4, class: 'label', 'text-anchor': 'end' }, 'excavation ' + (si ? exc.toFixed(2) + ' m' : (exc / 0.3048).toFixed(2) + ' ft'));
    }
    // Water tables.
    var water = model.water || {};
    var wb = length(water.depth_behind, 'in', 'm'), wf = length(water.depth_in_front, 'in', 'm');
    if (wb !== null && wb < toe) {
      add(svg, 'line', { x1: x0 - halfW * scale, y1: Y(wb), x2: x0, y2: Y(wb), class: 'water' });
      add(svg, 'text', { x: x0 - 8, y: Y(wb) - 3, class: 'label water-label', 'text-anchor': 'end' }, '\u25bd water');
    }
    if (wf !== null && wf < toe) {
      add(svg, 'line', { x1: x0, y1: Y(Math.max(wf, exc || 0)), x2: W - 4, y2: Y(Math.max(wf, exc || 0)), class: 'water' });
    }
    // The wall, with its sections.
    add(svg, 'line', { x1: x0, y1: Y(0), x2: x0, y2: Y(toe), class: 'wall', id: 'sketch-wall', 'data-length': String(toe) });
    (Array.isArray(w.section) ? w.section : []).forEach(function (s, i) {
      if (!s) return;
      var b = length(s.bottom, 'ft', 'm');
      if (b !== null && b < toe - 1e-9) add(svg, 'line', { x1: x0 - 6, y1: Y(b), x2: x0 + 6, y2: Y(b), class: 'section-break' });
      void i;
    });
    // Supports: tie-backs into the retained soil, struts across the cut; those
    // this stage installs (absent from the stage before: the same type at the
    // same depth) drawn heavier and labelled.
    var before = sketchStage > 0 ? effectiveModel(sketchStage - 1).support : null;
    before = Array.isArray(before) ? before.slice() : [];
    function installedHere(s) {
      if (sketchStage === 0) return true;
      for (var k = 0; k < before.length; k++) {
        var b = before[k];
        if (b && b.type === s.type && String(b.depth) === String(s.depth)) { before.splice(k, 1); return false; }
      }
      return true;
    }
    (Array.isArray(model.support) ? model.support : []).forEach(function (s, i) {
      if (!s) return;
      if (s.type === 'restraint') {
        var st = Number(s.from_station), hh = length(an.increment_length, 'in', 'm');
        if (isFinite(st) && hh !== null) add(svg, 'circle', { cx: x0, cy: Y(st * hh), r: 4, class: 'support' });
        return;
      }
      var d = length(s.depth, 'ft', 'm');
      if (d === null) return;
      var ang = (Number(splitQuantity(s.angle)[0]) || 0) * Math.PI / 180;
      var L = length(s.unbonded_length, 'ft', 'm') || toe / 3;
      var dir = s.type === 'tie_back' ? -1 : 1;
      L = Math.min(L, halfW * 0.95);
      var fresh = installedHere(s);
      add(svg, 'line', { x1: x0, y1: Y(d), x2: x0 + dir * L * Math.cos(ang) * scale, y2: Y(d) + L * Math.sin(ang) * scale,
                         class: 'support ' + s.type + (fresh ? ' installed' : ''), 'data-support': i + 1,
                         'stroke-width': fresh ? 4 : 2 });
      if (fresh && sketchStage > 0) {
        add(svg, 'text', { x: x0 + dir * 8, y: Y(d) - 4, class: 'label', 'text-anchor': dir < 0 ? 'end' : 'start' }, 'installed');
      }
    });
    // Scale bar: a round length near a fifth of the wall.
    var unit = si ? 1 : 0.3048, name = si ? 'm' : 'ft';
    var target = toe / 5 / unit, pow = Math.pow(10, Math.floor(Math.log10(target)));
    var nice = [1, 2, 5, 10].map(function (k) { return k * pow; }).filter(function (v) { return v <= target * 1.5; }).pop() || pow;
    var px = nice * unit * scale;
    add(svg, 'line', { x1: 8, y1: H - 10, x2: 8 + px, y2: H - 10, class: 'scalebar' });
    add(svg, 'text', { x: 8, y: H - 14, class: 'label' }, nice + ' ' + name);
    add(svg, 'text', { x: x0 + 6, y: Y(toe) - 2, class: 'label' }, 'toe ' + (si ? toe.toFixed(2) + ' m' : (toe / 0.3048).toFixed(2) + ' ft'));
  }

  // ---- models: new, open, save, examples, decks ----------------------------------------
  function newModel() {
    var m = {};
    LAYOUT.sections.forEach(function (s) {
      (s.fields || []).concat(s.after ? s.after.fields : []).forEach(function (f) {
        if (f.def === undefined) return;
        var base = s.after && s.after.fields.indexOf(f) >= 0 ? s.after.path : s.path;
        setPath(m, f.abs || (base + '.' + f.key), f.def);
      });
    });
    return m;
  }
  function setModel(m, name) {
    model = m || {};
    modelName = name || 'model';
    diagnostics = []; localErrors = {};
    renderForm();
    changed();
  }
  // A run's file comes through the API like every call, with the token in its header
  // (a plain link would need the token in the address); the browser saves what arrives.
  function downloadRunFile(ev) {
    ev.preventDefault();
    var a = ev.currentTarget, name = a.getAttribute('download');
    fetch(a.getAttribute('href'), { headers: { 'X-Torvek-Token': TOKEN } }).then(function (r) {
      if (!r.ok) return r.json().catch(function () { return {}; }).then(function (j) { throw new Error(j.error || ('HTTP ' + r.status)); });
      return r.blob();
    }).then(function (b) {
      var url = URL.createObjectURL(b), tmp = el('a', { href: url, download: name });
      document.body.appendChild(tmp); tmp.click(); tmp.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
      status('Downloaded ' + name + '.');
    }).catch(function (e) { status(name + ': ' + e.message, 'error'); });
  }
  function download(text, name, type) {
    var a = el('a', { href: URL.createObjectURL(new Blob([text], { type: type || 'text/plain' })), download: name });
    document.body.appendChild(a); a.click(); a.remove();
  }
  function readFile(input, then) {
    var f = input.files && input.files[0];
    if (!f) return;
    var r = new FileReader();
    r.onload = function () { then(String(r.result), f.name); input.value = ''; };
    r.readAsText(f);
  }
  function stem(name) { return name.replace(/\.[^.]*$/, '') || 'model'; }

  $('new-model').addEventListener('click', function () { setModel(newModel(), 'model'); status('New model.'); });
  $('open-model').addEventListener('change', function () {
    readFile(this, function (text, name) {
      api('POST', 'model/parse', { text: text }).then(function (r) { setModel(r.model, stem(name)); status('Opened ' + name + '.'); })
        .catch(function (e) { status(e.message, 'error'); });
    });
  });
  $('save-model').addEventListener('click', function () {
    api('POST', 'model/toml', { model: model }).then(function (r) { download(r.text, modelName + '.toml', 'application/toml'); status('Saved ' + modelName + '.toml.'); })
      .catch(function (e) { status(e.message, 'error'); });
  });
  $('import-deck').addEventListener('change', function () {
    readFile(this, function (text, name) {
      api('POST', 'deck/import', { text: text }).then(function (r) { setModel(r.model, stem(name)); status('Imported the deck ' + name + '.'); })
        .catch(function (e) { status(e.message, 'error'); });
    });
  });
  $('export-deck').addEventListener('click', function () {
    api('POST', 'deck/export', { model: model }).then(function (r) {
      download(r.deck, modelName + '.dat'); status('Exported ' + modelName + '.dat.');
      $('deck-view').textContent = r.deck; $('deck-panel').hidden = false;
    })
      .catch(function (e) {
        if (e.data && e.data.diagnostics) { diagnostics = e.data.diagnostics; showDiagnostics(); }
        status(e.message, 'error');
      });
  });
  $('open-example').addEventListener('click', function () {
    var name = $('example-list').value;
    if (!name) return;
    api('GET', 'examples/' + encodeURIComponent(name)).then(function (r) { setModel(r.model, r.name); status('Opened the example ' + r.name + '.'); })
      .catch(function (e) { status(e.message, 'error'); });
  });

  // ---- runs ----------------------------------------------------------------------
  function run() {
    var label = $('run-label').value.trim();
    if (Object.keys(localErrors).length) { status('Mend the marked fields first.', 'error'); showDiagnostics(); return; }
    status('Starting the run\u2026');
    api('POST', 'runs', { model: model, label: label || undefined }).then(function (r) {
      $('run-label').value = '';
      upsertRun(r);
      poll(r.id);
    }).catch(function (e) { status(e.message, 'error'); });
  }
  function poll(id) {
    api('GET', 'runs/' + id).then(function (r) {
      upsertRun(r);
      if (r.status === 'queued' || r.status === 'running') {
        status(r.label + ': ' + r.status + ' ' + r.elapsed.toFixed(1) + ' s of at most ' + r.timeLimit + ' s', 'busy');
        setTimeout(function () { poll(id); }, 250);
        return;
      }
      if (r.status === 'done') { status(r.label + ': ' + (r.outcome === 'completed' ? 'completed' : r.outcome) + ' in ' + r.elapsed.toFixed(2) + ' s.'); showRun(r); }
      else {
        status(r.label + ': ' + r.error, 'error');
        if (r.errors && r.errors.length) {
          diagnostics = r.errors.map(function (line) { return { path: null, message: line, severity: 'error', text: line }; });
          validate();
        }
      }
    }).catch(function (e) { status(e.message, 'error'); });
  }
  function upsertRun(r) {
    var i = runs.findIndex(function (x) { return x.id === r.id; });
    if (i < 0) runs.push(r); else runs[i] = Object.assign(runs[i], r);
    renderRuns();
  }
  function renderRuns() {
    var body = document.querySelector('#runs tbody');
    var ticked = {};
    body.querySelectorAll('input[type=checkbox]').forEach(function (c) { ticked[c.value] = c.checked; });
    body.textContent = '';
    runs.forEach(function (r) {
      var tr = el('tr', { 'data-run': r.id, 'data-status': r.status });
      var cb = el('input', { type: 'checkbox', value: r.id, 'aria-label': 'Overlay ' + r.label });
      cb.checked = !!ticked[r.id];
      cb.disabled = !(r.results || r.maxMoment);
      cb.addEventListener('change', renderOverlay);
      tr.appendChild(el('td', null, [cb]));
      tr.appendChild(el('td', { class: 'text', text: r.label }));
      var st = r.status === 'running' || r.status === 'queued' ? el('progress', { 'aria-label': r.label + ' running' }) : null;
      tr.appendChild(el('td', { class: 'text' + (r.status === 'failed' ? ' failed' : '') }, [st, r.status === 'done' ? (r.outcome || 'done') : r.status]));
      var mm = r.maxMoment;
      tr.appendChild(el('td', mm ? { 'data-max-moment': String(mm.value), text: torvekReport.fmt(mm.value) + ' ' + (r.units ? r.units.moment : '') + ' at ' + Number(mm.depth).toFixed(2) + ' ' + (r.units ? r.units.depth : '') } : { text: '\u2014' }));
      var files = el('td', { class: 'text files' });
      (r.files || []).forEach(function (f) {
        var a = el('a', { href: '/api/runs/' + r.id + '/files/' + encodeURIComponent(f), download: f, text: f.replace(/^model\./, '') });
        a.addEventListener('click', downloadRunFile);
        files.appendChild(a);
        files.appendChild(document.createTextNode(' '));
      });
      tr.appendChild(files);
      var show = el('button', { type: 'button', text: 'Show', 'aria-label': 'Show the results of ' + r.label });
      show.disabled = r.status !== 'done';
      show.addEventListener('click', function () { api('GET', 'runs/' + r.id).then(showRun); });
      tr.appendChild(el('td', null, [show]));
      body.appendChild(tr);
    });
  }
  function showRun(r) {
    if (!r.results) return;
    var i = runs.findIndex(function (x) { return x.id === r.id; });
    if (i >= 0) runs[i].results = r.results;
    shownRun = r.id;
    var panel = $('results-panel'), root = $('report');
    panel.hidden = false;
    root.textContent = '';
    root.setAttribute('data-run', r.id);
    $('results-h').textContent = 'Results of ' + r.label;
    torvekReport.render(r.results, root);
    renderRuns();
  }
  function renderOverlay() {
    var ids = Array.prototype.map.call(document.querySelectorAll('#runs tbody input[type=checkbox]:checked'), function (c) { return c.value; });
    var panel = $('overlay-panel'), host = $('overlay');
    if (ids.length < 2) { panel.hidden = true; host.textContent = ''; return; }
    Promise.all(ids.map(function (id) { return api('GET', 'runs/' + id); })).then(function (rs) {
      var probs = [];
      rs.forEach(function (r) {
        var withRes = (r.results ? r.results.problems : []).filter(function (p) { return p.hasResults; });
        withRes.forEach(function (p) {
          var copy = Object.assign({}, p);
          copy.label = r.label + (withRes.length > 1 ? ' \u00b7 ' + torvekReport.problemName(p) : '');
          probs.push(copy);
        });
      });
      host.textContent = '';
      if (probs.length < 2) { panel.hidden = true; return; }
      var sys = probs.map(function (p) { return p.units.system; });
      if (sys.some(function (s) { return s !== sys[0]; })) {
        host.appendChild(el('p', { class: 'failed', text: 'These runs are in different unit systems; they cannot share axes.' }));
      } else {
        host.appendChild(torvekReport.resultCharts(probs, 'runs'));
      }
      panel.hidden = false;
      host.setAttribute('data-runs', ids.join(','));
    });
  }

  // ---- studies --------------------------------------------------------------------
  var study = null, studyChart = null;
  // "28, 30, 32" -> values; "26 to 34 in 5" -> start, stop, num.
  function studyInput(n) {
    var fieldText = $('study-field-' + n).value.trim(), vals = $('study-values-' + n).value.trim(), unit = $('study-unit-' + n).value.trim();
    if (!fieldText) return null;
    var fields = fieldText.split(',').map(function (x) { return x.trim(); }).filter(Boolean);
    var out = { fields: fields };
    var m = vals.match(/^(\S+)\s+to\s+(\S+)\s+in\s+(\d+)$/);
    if (m) { out.start = Number(m[1]); out.stop = Number(m[2]); out.num = Number(m[3]); }
    else out.values = vals.split(/[,;]\s*|\s{2,}/).map(function (x) { return x.trim(); }).filter(Boolean)
      .map(function (x) { return isNumber(x) ? Number(x) : x; });
    if (unit) out.unit = unit;
    return out;
  }
  function startStudy() {
    var vary = [studyInput(1), studyInput(2)].filter(Boolean);
    if (!vary.length) { status('Name a field to vary.', 'error'); return; }
    api('POST', 'studies', { model: model, vary: vary, output: $('study-output').value }).then(function (r) {
      study = r; showStudy(r); pollStudy(r.id);
    }).catch(function (e) { status(e.message, 'error'); $('study-status').textContent = e.message; });
  }
  function pollStudy(id) {
    api('GET', 'studies/' + id).then(function (r) {
      if (!study || study.id !== id) return;
      study = r; showStudy(r);
      if (r.status === 'queued' || r.status === 'running') setTimeout(function () { pollStudy(id); }, 300);
    }).catch(function (e) { $('study-status').textContent = e.message; });
  }
  function showStudy(r) {
    var pct = r.total ? Math.round(100 * r.done / r.total) : 0;
    var pr = $('study-progress');
    pr.max = r.total || 1; pr.value = r.done;
    var running = r.status === 'queued' || r.status === 'running';
    $('study-status').textContent = r.done + ' / ' + r.total + ' cases (' + pct + ' %) \u00b7 ' + r.status +
      (r.error && r.status !== 'cancelled' ? ': ' + r.error : '') + ' \u00b7 ' + r.elapsed.toFixed(1) + ' s';
    document.body.setAttribute('data-study-status', r.status);
    document.body.setAttribute('data-study-percent', String(pct));
    $('study-cancel').disabled = !running;
    $('study-run').disabled = running;
    var rows = r.rows || [];
    // The table: the varied inputs, the outcome and the output of each case.
    var thead = document.querySelector('#study-table thead'), tbody = document.querySelector('#study-table tbody');
    thead.textContent = ''; tbody.textContent = '';
    var hr = el('tr');
    ['case'].concat(r.inputs).concat(['outcome', r.outputLabel || r.output]).forEach(function (h) { hr.appendChild(el('th', { scope: 'col', text: h })); });
    thead.appendChild(hr);
    rows.forEach(function (row) {
      var tr = el('tr', { 'data-case': String(row.case), 'data-outcome': row.outcome || '' });
      tr.appendChild(el('td', { text: String(row.case + 1) }));
      row.inputs.forEach(function (v) { tr.appendChild(el('td', { text: String(v) })); });
      tr.appendChild(el('td', { class: 'text', text: row.outcome || '', title: row.reason || '' }));
      tr.appendChild(el('td', row.value === undefined || row.value === null ? { text: '\u2014' } : { 'data-value': String(row.value), text: torvekReport.fmt(row.value) }));
      tbody.appendChild(tr);
    });
    drawStudyChart(r, rows);
  }
  // The output against the first varied input, one line per value of the second.
  function drawStudyChart(r, rows) {
    var canvas = $('study-chart');
    var series = {}, order = [], n = 0;
    rows.forEach(function (row) {
      if (typeof row.value !== 'number' || row.x[0] === null) return;
      var key = row.inputs.length > 1 ? r.inputs[1] + ' = ' + row.inputs[1] : r.outputLabel || r.output;
      if (!series[key]) { series[key] = []; order.push(key); }
      series[key].push({ x: row.x[0], y: row.value });
      n++;
    });
    var colors = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e', '#8c564b'];
    var data = { datasets: order.map(function (k, i) {
      return { label: k, data: series[k].sort(function (a, b) { return a.x - b.x; }), showLine: true, borderColor: colors[i % colors.length],
               backgroundColor: colors[i % colors.length], pointRadius: 4 };
    }) };
    canvas.setAttribute('data-points', String(n));
    var xUnit = rows.length ? splitQuantity(rows[0].inputs[0])[1] : '';
    var xTitle = r.inputs[0] + (xUnit ? ' (' + xUnit + ')' : '');
    if (studyChart) { studyChart.data = data; studyChart.options.scales.x.title.text = xTitle; studyChart.options.scales.y.title.text = r.outputLabel || r.output; studyChart.update('none'); return; }
    studyChart = new Chart(canvas, { type: 'scatter', data: data, options: { animation: false, responsive: false,
      scales: { x: { title: { display: true, text: xTitle } }, y: { title: { display: true, text: r.outputLabel || r.output } } } } });
  }
  $('study-run').addEventListener('click', startStudy);
  $('study-cancel').addEventListener('click', function () {
    if (!study) return;
    api('POST', 'studies/' + study.id + '/cancel', {}).then(function (r) { study = r; showStudy(r); })
      .catch(function (e) { $('study-status').textContent = e.message; });
  });

  $('run').addEventListener('click', run);
  $('sketch-stage').addEventListener('change', function () { sketchStage = Number(this.value) || 0; drawSketch(); });
  // Working in a stage shows that stage in the sketch.
  $('sections').addEventListener('focusin', function (e) {
    var st = e.target.closest && e.target.closest('.array[data-path="stage"] > fieldset.item');
    if (!st) return;
    var n = Number(st.getAttribute('data-path').split('.')[1]) + 1;
    if (n !== sketchStage) { sketchStage = n; drawSketch(); }
  });
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) { e.preventDefault(); run(); }
  });
  $('form').addEventListener('submit', function (e) { e.preventDefault(); });

  // ---- start -------------------------------------------------------------------------
  Promise.all([api('GET', 'fields'), api('GET', 'examples'), api('GET', 'runs')]).then(function (r) {
    Object.keys(r[0].quantities || {}).forEach(function (q) { UNITS[q] = r[0].quantities[q].offered; });
    Object.keys(r[0].records).forEach(function (id) {
      FIELDS[id] = {};
      r[0].records[id].fields.forEach(function (f) { FIELDS[id][f.key] = f; });
    });
    r[1].examples.forEach(function (n) { $('example-list').appendChild(el('option', { value: n, text: n.replace(/_/g, ' ') })); });
    runs = r[2].runs;
    renderRuns();
    setModel(newModel(), 'model');
    document.body.setAttribute('data-ready', 'true');
  }).catch(function (e) {
    status(e.status === 403 ? 'This page needs the address the server printed (with its token).' : e.message, 'error');
    document.body.setAttribute('data-ready', 'error');
  });
})();
