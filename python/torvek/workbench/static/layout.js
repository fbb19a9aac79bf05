// How the model's fields are laid out on the page. What each field means, its
// kind, its default units, the units offered for it and its allowed values
// come from `torvek fields` (the input description); this file only places
// them in sections, names the option words of the model format and the
// defaults a new model starts with.
(function () {
  'use strict';
  var ON_OFF = null;  // a true/false field
  window.TORVEK_LAYOUT = {
    sections: [
      { id: 'analysis', title: 'Analysis', path: 'analysis', fields: [
        { key: 'title', abs: 'title', type: 'text', label: 'Title', meaning: 'title of the problem (the engine reads 70 characters)' },
        { key: 'units', rec: 'control', choices: ['US', 'SI'], def: 'US' },
        { key: 'stages', rec: 'control', choices: ['single', 'long_term', 'construction', 'carried'], def: 'single' },
        { key: 'increments', rec: 'geometry' },
        { key: 'increment_length', rec: 'geometry' },
        { key: 'max_deflection', rec: 'geometry' },
        { key: 'tolerance', rec: 'geometry' },
        { key: 'max_iterations', rec: 'geometry', def: 100 },
        { key: 'py_curves', rec: 'control', choices: ['none', 'user', 'generate'], def: 'generate' },
        { key: 'hinges_at_tie_backs', rec: 'control', bool: true, def: false },
        { key: 'adjust_sections', rec: 'geometry', def: 0 },
        { key: 'loading', rec: 'soilCount', choices: ['static', 'cyclic'], def: 'static' },
        { key: 'cycles', rec: 'soilCount', def: 0 }
      ] },
      { id: 'wall', title: 'Wall and sections', path: 'wall', fields: [
        { key: 'height', rec: 'geometry' },
        { key: 'excavation', rec: 'geometry' },
        { key: 'toe', rec: 'geometry', like: 'height', label: 'toe', meaning: 'depth of the toe (increments \u00d7 increment length): give it instead of one of them' },
        { key: 'width', rec: 'geometry' },
        { key: 'free_height', rec: 'wall' },
        { key: 'width_active', rec: 'wall' },
        { key: 'width_passive', rec: 'wall' }
      ], arrays: [
        { path: 'wall.section', title: 'Wall section', add: 'Add a wall section', fields: [
          { key: 'top', rec: 'wallSection', def: 0 },
          { key: 'bottom', rec: 'wallSection' },
          { key: 'cross_section.name', rec: 'crossSectionB', label: 'section name' },
          { key: 'cross_section.nonlinear', bool: true, rerender: true, label: 'nonlinear (moment\u2013curvature)',
            meaning: 'the section is given by a moment\u2013curvature table (and its geometry) instead of E and I' },
          { key: 'cross_section.type', rec: 'crossSectionA', label: 'section type', when: 'elastic',
            choices: ['general', 'circular_pipe', 'rectangular_pipe', 'i_section', 'h_section', 'aisc', 'sheet_piling'], def: 'general' },
          { key: 'cross_section.type', label: 'section type', when: 'nonlinear', rerender: true, meaning: 'nonlinear section type',
            choices: ['rectangular_concrete', 'round_concrete_shaft', 'cased_shaft', 'round_prestressed', 'square_prestressed',
                      'octagonal_prestressed', 'steel_pipe', 'steel_shape', 'steel_aisc', 'user_ei'] },
          { key: 'cross_section.I', rec: 'elasticD', when: 'elastic' },
          { key: 'cross_section.E', rec: 'elasticD', when: 'elastic' },
          { key: 'cross_section.equivalent_diameter', rec: 'elasticC', when: 'elastic' },
          { key: 'cross_section.width', rec: 'elasticC', when: 'elastic' },
          { key: 'cross_section.depth', rec: 'elasticC', when: 'elastic' },
          // A nonlinear section: its equivalent modulus and diameter, the geometry and
          // materials its type echoes, and the bars; the analysis uses the first table.
          { key: 'cross_section.E', rec: 'nonlinearN1', when: 'nonlinear' },
          { key: 'cross_section.equivalent_diameter', rec: 'nonlinearN1', when: 'nonlinear' },
          { key: 'cross_section.nonlinear_ei', rec: 'nonlinearN9', when: 'user_ei', label: 'nonlinear EI set',
            meaning: 'the number of the [[nonlinear_ei]] set this section uses' },
          { key: 'cross_section.width', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.depth', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.diameter', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.void_diameter', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.casing_diameter', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.casing_thickness', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.steel_diameter', rec: 'nonlinearN2', when: 'geometry' },
          { key: 'cross_section.steel_thickness', rec: 'nonlinearN3', when: 'geometry' },
          { key: 'cross_section.fc', rec: 'nonlinearN3', when: 'geometry' },
          { key: 'cross_section.steel_E', rec: 'nonlinearN3', when: 'geometry' },
          { key: 'cross_section.steel_fy', rec: 'nonlinearN3', when: 'geometry' },
          { key: 'cross_section.rebar_area', rec: 'nonlinearN5', when: 'geometry' },
          { key: 'cross_section.rebar_diameter', rec: 'nonlinearN5', when: 'geometry' },
          { key: 'cross_section.cover', rec: 'nonlinearN5', when: 'geometry' },
          { key: 'cross_section.rebar_E', rec: 'nonlinearN5', when: 'geometry' },
          { key: 'cross_section.rebar_fy', rec: 'nonlinearN5', when: 'geometry' },
          { key: 'cross_section.shape', type: 'text', label: 'shape', meaning: 'AISC or sheet-pile section name (echo only)' }
        ], arrays: [
          { key: 'cross_section.moment_curvature', title: 'Moment\u2013curvature table', add: 'Add a moment\u2013curvature table',
            when: 'nonlinear', fields: [
              { key: 'axial_thrust', rec: 'eiSet' },
              { key: 'moment_unit', type: 'text', label: 'moment unit', meaning: 'unit of the M column', us: 'lbf*in', si: 'kN*m' },
              { key: 'curvature_unit', type: 'text', label: 'curvature unit', meaning: 'unit of the curvature column', us: 'rad/in', si: 'rad/m' },
              { key: 'points', type: 'grid', label: 'points', meaning: 'rows of moment and curvature, curvature increasing',
                cols: [{ name: 'M', rec: 'eiPoint', unitKey: 'moment_unit', us: 'lbf*in', si: 'kN*m' },
                       { name: 'phi', rec: 'eiPoint', unitKey: 'curvature_unit', us: 'rad/in', si: 'rad/m' }] }
            ] },
          { key: 'cross_section.rebar', title: 'Bar', add: 'Add a bar', when: 'geometry', fields: [
            { key: 'diameter', rec: 'bar' }, { key: 'area', rec: 'bar' }, { key: 'y', rec: 'bar' }, { key: 'z', rec: 'bar' }
          ] },
          { key: 'cross_section.strand', title: 'Strand', add: 'Add a strand', when: 'geometry', fields: [
            { key: 'diameter', rec: 'strand' }, { key: 'area', rec: 'strand' }, { key: 'y', rec: 'strand' }, { key: 'z', rec: 'strand' }
          ] }
        ] },
        { path: 'nonlinear_ei', title: 'Nonlinear EI set', add: 'Add a nonlinear EI set', fields: [
          { key: 'axial_thrust', rec: 'eiSet' },
          { key: 'moment_unit', type: 'text', label: 'moment unit', meaning: 'unit of the M column', us: 'lbf*in', si: 'kN*m' },
          { key: 'curvature_unit', type: 'text', label: 'curvature unit', meaning: 'unit of the curvature column', us: 'rad/in', si: 'rad/m' },
          { key: 'points', type: 'grid', label: 'points', meaning: 'rows of moment and curvature, curvature increasing',
            cols: [{ name: 'M', rec: 'eiPoint', unitKey: 'moment_unit', us: 'lbf*in', si: 'kN*m' },
                   { name: 'phi', rec: 'eiPoint', unitKey: 'curvature_unit', us: 'rad/in', si: 'rad/m' }] }
        ], note: 'Sets of sections of type "user ei", named by their number (1 for the first).' }
      ] },
      { id: 'supports', title: 'Supports', arrays: [
        { path: 'support', title: 'Support', add: 'Add a support', fields: [
          { key: 'type', choices: ['tie_back', 'strut', 'raker', 'restraint'], def: 'tie_back', label: 'type', meaning: 'kind of support' },
          { key: 'depth', rec: 'tieBack', when: 'anchor' },
          { key: 'area', rec: 'tieBack', when: 'anchor' },
          { key: 'E', rec: 'tieBack', when: 'anchor' },
          { key: 'unbonded_length', rec: 'tieBack', when: 'anchor' },
          { key: 'angle', rec: 'tieBack', when: 'anchor' },
          { key: 'spacing', rec: 'tieBack', when: 'anchor' },
          { key: 'prestress', rec: 'tieBack', when: 'tie_back' },
          { key: 'from_station', rec: 'restraint', when: 'restraint' },
          { key: 'to_station', rec: 'restraint', when: 'restraint' },
          { key: 'S', rec: 'restraint', when: 'restraint' },
          { key: 'R', rec: 'restraint', when: 'restraint' }
        ] },
        { path: 'boundary', title: 'Specified deflection or slope', add: 'Add a specified deflection or slope', fields: [
          { key: 'fix', rec: 'specifiedPoint', choices: ['deflection', 'slope', 'both'], def: 'deflection' },
          { key: 'station', rec: 'specifiedPoint' },
          { key: 'deflection', rec: 'specifiedPoint' },
          { key: 'slope', rec: 'specifiedPoint' }
        ] }
      ], tables: [
        { path: 'wales', title: 'Wales', fields: [
          { key: 'support', choices: ['simple', 'continuous'], label: 'support', meaning: 'how the wales bear on the supports' },
          { key: 'records', type: 'grid', label: 'records', meaning: 'the wales records the engine reads and keeps',
            cols: [{ name: 'code', rec: 'wales' }, { name: 'a', rec: 'wales' }, { name: 'b', rec: 'wales' }, { name: 'c', rec: 'wales' }] }
        ] }
      ] },
      { id: 'loads', title: 'Loads', arrays: [
        { path: 'load', title: 'Load range', add: 'Add a load range', fields: [
          { key: 'from_station', rec: 'load' },
          { key: 'to_station', rec: 'load' },
          { key: 'continues', rec: 'load', bool: true, def: false },
          { key: 'Q', rec: 'load' },
          { key: 'T', rec: 'load' },
          { key: 'P', rec: 'load' }
        ] },
        { path: 'surcharge', title: 'Surcharge', add: 'Add a surcharge', fields: [
          { key: 'kind', rec: 'surcharge', choices: ['point', 'line', 'strip'], def: 'strip' },
          { key: 'load', rec: 'surcharge' },
          { key: 'x', rec: 'surcharge' },
          { key: 'width', rec: 'surcharge' },
          { key: 'above_top', rec: 'surcharge' },
          { key: 'factor', rec: 'surcharge', def: 1 }
        ] }
      ] },
      { id: 'earth_pressure', title: 'Earth pressure', path: 'earth_pressure', fields: [
        { key: 'option', rec: 'control', from: 'earth_pressure',
          choices: ['none', 'table', 'rankine', 'fhwa', 'soil_movement', 'uniform_clay', 'terzaghi_peck'], def: 'rankine' },
        { key: 'active_modifier', rec: 'wall', def: 1 },
        { key: 'backfill_slope', rec: 'wall', def: 0 },
        { key: 'excavation_slope', rec: 'wall', def: 0 },
        { key: 'surface_pressure', rec: 'surface', def: 0 },
        { key: 'load_distance', rec: 'surface' },
        { key: 'point_load', rec: 'surface' },
        { key: 'line_load', rec: 'surface' },
        { key: 'strip_pressure', rec: 'surface' },
        { key: 'strip_width', rec: 'surface' }
      ], tables: [
        { path: 'earth_pressure.table', title: 'Specified pressure table (option "table")', fields: [
          { key: 'depth_unit', type: 'text', label: 'depth unit', meaning: 'unit of the depth column', us: 'in', si: 'm' },
          { key: 'pressure_unit', type: 'text', label: 'pressure unit', meaning: 'unit of the pressure column (pressure \u00d7 wall width)', us: 'lbf/in', si: 'kN/m' },
          { key: 'rows', type: 'grid', label: 'rows', meaning: 'depth and pressure, depth increasing',
            cols: [{ name: 'depth', rec: 'pressure', unitKey: 'depth_unit', us: 'in', si: 'm' },
                   { name: 'pressure', rec: 'pressure', unitKey: 'pressure_unit', us: 'lbf/in', si: 'kN/m' }] }
        ] }
      ] },
      { id: 'soils', title: 'Soils and water', arrays: [
        { path: 'soil', title: 'Soil layer', add: 'Add a soil layer', fields: [
          { key: 'model', rec: 'soilLayer',
            choices: ['soft_clay', 'stiff_clay_free_water', 'stiff_clay', 'sand', 'silt', 'rock', 'weak_rock'], def: 'sand' },
          { key: 'top', rec: 'soilLayer' },
          { key: 'bottom', rec: 'soilLayer' },
          { key: 'gamma', rec: 'soilTop' },
          { key: 'c', rec: 'soilTop' },
          { key: 'phi', rec: 'soilTop' },
          { key: 'E50', rec: 'soilTop' },
          { key: 'k', rec: 'soilTop' },
          { key: 'RQD', rec: 'soilTop', when: 'rock' },
          { key: 'Ka', label: 'Ka', meaning: 'optional active earth-pressure coefficient (0 = Rankine)', when: 'soil', type: 'real' }
        ] }
      ], after: { id: 'water', title: 'Water', path: 'water', fields: [
        { key: 'depth_behind', rec: 'wall' },
        { key: 'depth_in_front', rec: 'wall' },
        { key: 'pressure_mode', rec: 'wall', def: 0 }
      ] } },
      { id: 'py', title: 'p-y curves', arrays: [
        { path: 'py_curve', title: 'p-y curve', add: 'Add a p-y curve', fields: [
          { key: 'station', rec: 'pyCurve' },
          { key: 'p_multiplier', rec: 'pyCurve', def: 1 },
          { key: 'y_multiplier', rec: 'pyCurve', def: 1 },
          { key: 'y_unit', type: 'text', label: 'y unit', meaning: 'unit of the y column of the points', def: 'in' },
          { key: 'p_unit', type: 'text', label: 'p unit', meaning: 'unit of the p column of the points', def: 'lbf/in' },
          { key: 'points', type: 'rows', label: 'points', meaning: 'rows of y, p (one row a line), y increasing; at most 34' }
        ] }
      ], tables: [
        { path: 'py_reduction', title: 'p-y reduction factors', fields: [
          { key: 'close_spacing_rule', rec: 'reductionFactorFlag', bool: true },
          { key: 'depth_unit', type: 'text', label: 'depth unit', meaning: 'unit of the depth column', us: 'in', si: 'm' },
          { key: 'rows', type: 'grid', label: 'rows', meaning: 'depth, p factor, y factor; depth increasing',
            cols: [{ name: 'depth', rec: 'reductionFactor', unitKey: 'depth_unit', us: 'in', si: 'm' },
                   { name: 'p_factor', rec: 'reductionFactor' }, { name: 'y_factor', rec: 'reductionFactor' }] }
        ] }
      ] },
      { id: 'stages', title: 'Stages', arrays: [
        { path: 'stage', title: 'Stage', add: 'Add a stage', stage: true, fields: [
          { key: 'title', type: 'text', label: 'title', meaning: 'title of the stage (default: that of the stage before)' },
          { key: 'continuation', rec: 'continuation', label: 'continuation', meaning: 'continuation code after this stage (default: the next stage follows)' },
          { key: 'wall.excavation', rec: 'geometry', label: 'excavation', meaning: 'depth of the excavation in this stage' },
          { key: 'wall.free_height', rec: 'wall', label: 'free height', meaning: 'free height H for the soil computations in this stage' },
          { key: 'analysis.loading', rec: 'soilCount', from: 'loading', label: 'loading', choices: ['static', 'cyclic'],
            meaning: 'loading of the generated p-y curves in this stage (a long-term or cyclic case)' },
          { key: 'analysis.cycles', rec: 'soilCount', label: 'cycles', meaning: 'number of load cycles in this stage (cyclic; 0 gives 100)' },
          { key: 'analysis.max_iterations', rec: 'geometry', label: 'max iterations', meaning: 'iteration limit in this stage' }
        ], note: 'A stage states only what changes from the one before: excavation and free height key by key; ' +
                 'any other section it changes is given whole (copied from the stage before when you choose "changed"), ' +
                 'and "removed" takes it away.' }
      ], replaced: [
        // What a stage may replace whole, and the form of each (an array or a table of the sections above).
        { key: 'support', title: 'Supports', array: 'support' },
        { key: 'boundary', title: 'Specified deflections', array: 'boundary' },
        { key: 'wales', title: 'Wales', table: 'wales' },
        { key: 'load', title: 'Load ranges', array: 'load' },
        { key: 'surcharge', title: 'Surcharges', array: 'surcharge' },
        { key: 'earth_pressure', title: 'Earth pressure', table: 'earth_pressure' },
        { key: 'soil', title: 'Soil layers', array: 'soil' },
        { key: 'water', title: 'Water', table: 'water' },
        { key: 'py_curve', title: 'p-y curves', array: 'py_curve' },
        { key: 'py_reduction', title: 'p-y reduction factors', table: 'py_reduction' }
      ] }
    ]
  };
  void ON_OFF;
})();
