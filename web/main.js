// The page's script: the game (loading, fitting, keys), its runs, today's run
// and races, and the leaderboard, each a module of its own; the game starts
// once the page knows what it starts with (a run to watch, a day's run or a
// race from a reload, or a link).
import * as game from "./game.js";
import * as runs from "./runs.js";
import "./board.js";

game.start(runs.prepare());
