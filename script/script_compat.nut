// Adjustments for scenarios written against an older script interface.
// compat() receives the version text the scenario asked for; the current
// interface needs no changes, so nothing is adjusted yet.

function compat(version)
{
}
