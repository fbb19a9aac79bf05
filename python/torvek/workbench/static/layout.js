// How the model's fields are laid out on the page. What each field means, its
// kind, its default units and its allowed values come from `torvek fields`
// (the record catalogue); this file only places them in sections, names the
// option words of the model format and the defaults a new model starts with.
(function () {
  'use strict';
  var ON_OFF = null;  // a true/false field
  window.TORVEK_LAYOUT = {
    // Units offered per kind of quantity; the model converts each to the deck's unit.
    units: {
      wallLength: ['in', 'ft', 'mm', 'cm', 'm'],
      depth: ['ft', 'in', 'm', 'mm'],
      soilLength: ['in', 'ft', 'm', 'mm'],
      surchargeDistance: ['in', 'ft', 'mm', 'm'],
      sectionLength: ['in', 'mm', 'cm', 'm'],
      inertia: ['in4', 'in4/ft', 'mm4', 'cm4', 'cm4/m', 'm4'],
      modulus: ['psi', 'ksi', 'kPa', 'MPa', 'GPa'],
      stress: ['psi', 'psf', 'ksf', 'kPa', 'MPa'],
      force: ['lbf', 'kips', 'kN'],
      forcePerLength: ['lbf/in', 'plf', 'klf', 'kN/m'],
      moment: ['lbf*in', 'lbf*ft', 'kN*m'],
      area: ['in2', 'ft2', 'mm2', 'cm2', 'm2'],
      sectionArea: ['in2', 'mm2', 'cm2'],
      unitWeight: ['pci', 'pcf', 'kN/m3'],
      subgrade: ['pci', 'pcf', 'kN/m3', 'MN/m3'],
      spring: ['lbf/in', 'kips/in', 'kN/m'],
      rotSpring: ['lbf*in/rad', 'kN*m/rad'],
      angle: ['deg'],
      slope: ['rad']
    },
    sections: [
      { id: 'analysis', title: 'Analysis', path: 'analysis', fields: [
        { key: 'title', abs: 'title', type: 'text', label: 'Title', meaning: 'title of the problem (the engine reads 70 characters)' },
        { key: 'units', rec: 'control', choices: ['US', 'SI'], def: 'US' },
        { key: 'stages', rec: 'control', choices: ['single', 'long_term', 'construction'], def: 'single' },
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
          { key: 'cross_section.type', rec: 'crossSectionA', label: 'section type',
            choices: ['general', 'circular_pipe', 'rectangular_pipe', 'i_section', 'h_section', 'aisc', 'sheet_piling'], def: 'general' },
          { key: 'cross_section.I', rec: 'elasticD' },
          { key: 'cross_section.E', rec: 'elasticD' },
          { key: 'cross_section.equivalent_diameter', rec: 'elasticC' },
          { key: 'cross_section.width', rec: 'elasticC' },
          { key: 'cross_section.depth', rec: 'elasticC' },
          { key: 'cross_section.shape', type: 'text', label: 'shape', meaning: 'AISC or sheet-pile section name (echo only)' }
        ] }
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
      ] },
      { id: 'stages', title: 'Stages', arrays: [
        { path: 'stage', title: 'Stage', add: 'Add a stage', fields: [
          { key: 'title', type: 'text', label: 'title', meaning: 'title of the stage (default: that of the stage before)' },
          { key: 'wall.excavation', rec: 'geometry', label: 'excavation', meaning: 'depth of the excavation in this stage' }
        ], note: 'A stage states only what changes from the one before. Other changes kept in an opened model (supports, soils ...) are kept as they are.' }
      ] }
    ]
  };
  void ON_OFF;
})();
