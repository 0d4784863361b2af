#pragma once

// The colour vocabulary of badges, chips, tiles and notices: green good, amber needs attention,
// red bad, blue information, grey no judgement. AppTheme gives each its background and ink.
enum class Tone { ok, warn, bad, info, neutral };
