// Defaults of the functions the game calls in a company driven by a
// script; the company's script defines its own.

function start(...) {}
function step(...) {}
function new_month(...) {}
function new_year(...) {}

// The persistent data: script code that rebuilds the company's state.
function save() { return "" }
function resume_game(...) {}
