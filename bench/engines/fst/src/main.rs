// The engine programs on the fst crate (a set that fst-build made): a Boggle
// solver, a one-row Scrabble move generator with blanks and cross-checks,
// lookups, and opening; the same inputs, rules and summary as the C++
// programs of bench/engines (Engines.h).
use fst::raw::{Fst, Node};
use std::env;
use std::fs;
use std::process;
use std::time::Instant;

const CELLS: usize = 16;
const MIN_BOGGLE_WORD: usize = 3;
const ROW_LENGTH: usize = 15;
const ANY_LETTER: u32 = (1 << 26) - 1;

fn lines(name: &str) -> Vec<String> {
    let text = fs::read_to_string(name).unwrap_or_else(|_| {
        eprintln!("cannot read {}", name);
        process::exit(2)
    });
    text.lines().map(|line| line.trim_end_matches('\r').to_string()).collect()
}

// The answers, summed up as Engines.h's TSummary does.
struct Summary {
    count: u64,
    hash: u64,
}

impl Summary {
    fn new() -> Summary {
        Summary { count: 0, hash: 14695981039346656037 }
    }
    fn mix(&mut self, byte: u8) {
        self.hash = (self.hash ^ byte as u64).wrapping_mul(1099511628211);
    }
    fn add(&mut self, answers: &mut Vec<Vec<u8>>) {
        answers.sort();
        answers.dedup();
        self.count += answers.len() as u64;
        for answer in answers.iter() {
            for &byte in answer {
                self.mix(byte);
            }
            self.mix(b'\n');
        }
        self.mix(b'#');
    }
    fn print(&self, what: &str) {
        println!("{}: {} {:016x}", what, self.count, self.hash);
    }
}

fn neighbours() -> Vec<Vec<usize>> {
    (0..CELLS)
        .map(|cell| {
            let mut next = Vec::new();
            for dy in -1i32..=1 {
                for dx in -1i32..=1 {
                    let (x, y) = ((cell % 4) as i32 + dx, (cell / 4) as i32 + dy);
                    if (dx != 0 || dy != 0) && x >= 0 && x < 4 && y >= 0 && y < 4 {
                        next.push((y * 4 + x) as usize);
                    }
                }
            }
            next
        })
        .collect()
}

// The node that byte leads to from node, if any.
fn step<'f>(fst: &'f Fst, node: &Node<'f>, byte: u8) -> Option<Node<'f>> {
    node.find_input(byte).map(|i| fst.node(node.transition_addr(i)))
}

struct Boggle<'a> {
    fst: &'a Fst,
    board: &'a [u8],
    next: &'a [Vec<usize>],
    used: [bool; CELLS],
    word: Vec<u8>,
    found: Vec<Vec<u8>>,
}

impl<'a> Boggle<'a> {
    fn from(&mut self, cell: usize, node: &Node<'a>) {
        let letter = self.board[cell];
        let mut reached = match step(self.fst, node, letter) {
            Some(reached) => reached,
            None => return,
        };
        if letter == b'q' {
            reached = match step(self.fst, &reached, b'u') {
                Some(reached) => reached,
                None => return,
            };
        }
        let length = self.word.len();
        self.word.push(letter);
        if letter == b'q' {
            self.word.push(b'u');
        }
        if reached.is_final() && self.word.len() >= MIN_BOGGLE_WORD {
            self.found.push(self.word.clone());
        }
        if !reached.is_empty() {
            self.used[cell] = true;
            for &other in &self.next[cell] {
                if !self.used[other] {
                    self.from(other, &reached);
                }
            }
            self.used[cell] = false;
        }
        self.word.truncate(length);
    }
}

struct Position {
    row: Vec<u8>,
    rack: Vec<u8>,
    allowed: [u32; ROW_LENGTH],
}

fn positions(name: &str) -> Vec<Position> {
    lines(name)
        .iter()
        .filter(|line| !line.is_empty())
        .map(|line| {
            let parts: Vec<&str> = line.split(' ').collect();
            let mut allowed = [0u32; ROW_LENGTH];
            for square in 0..ROW_LENGTH {
                allowed[square] = u32::from_str_radix(parts[2 + square], 16).unwrap_or(0);
            }
            Position { row: parts[0].as_bytes().to_vec(), rack: parts[1].as_bytes().to_vec(), allowed }
        })
        .collect()
}

// move generator
struct Moves<'a> {
    fst: &'a Fst,
    position: &'a Position,
    tiles: [i32; 256],
    moves: Vec<Vec<u8>>,
    word: Vec<u8>,
    start: usize,
    put: i32,
    touches: i32,
}

impl<'a> Moves<'a> {
    fn generate(&mut self) {
        let root = self.fst.root();
        for start in 0..ROW_LENGTH {
            if start == 0 || self.position.row[start - 1] == b'.' {
                self.start = start;
                self.extend(start, &root);
            }
        }
    }

    // Tries every letter on square: the one there, or each tile the rack
    // has for it, a letter or a blank.
    fn extend(&mut self, square: usize, node: &Node<'a>) {
        if square == ROW_LENGTH {
            return;
        }
        let there = self.position.row[square];
        if there != b'.' {
            if let Some(next) = step(self.fst, node, there) {
                self.step(square, &next, there, false);
            }
            return;
        }
        for transition in node.transitions() {
            let letter = transition.inp;
            if letter < b'a' || letter > b'z' || self.position.allowed[square] >> (letter - b'a') & 1 == 0 {
                continue;
            }
            let next = self.fst.node(transition.addr);
            for &tile in &[letter, b'?'] {
                if self.tiles[tile as usize] == 0 {
                    continue;
                }
                self.tiles[tile as usize] -= 1;
                let shown = if tile == b'?' { letter - b'a' + b'A' } else { letter };
                self.step(square, &next, shown, true);
                self.tiles[tile as usize] += 1;
            }
        }
    }

    // Puts shown on square (put: from the rack) at node, records the move
    // when a word ends there, and goes on to the next square.
    fn step(&mut self, square: usize, node: &Node<'a>, shown: u8, put: bool) {
        let touches = (!put || self.position.allowed[square] != ANY_LETTER) as i32;
        self.word.push(shown);
        self.put += put as i32;
        self.touches += touches;
        if node.is_final() && self.put > 0 && self.touches > 0 && self.word.len() >= 2
            && (square + 1 == ROW_LENGTH || self.position.row[square + 1] == b'.')
        {
            let mut text = format!("{}:", self.start).into_bytes();
            text.extend_from_slice(&self.word);
            self.moves.push(text);
        }
        self.extend(square + 1, node);
        self.word.pop();
        self.put -= put as i32;
        self.touches -= touches;
    }
}
// end of move generator

fn usage() -> ! {
    eprintln!("usage: fst-engines DICTIONARY boggle BOARDS | moves POSITIONS | lookup QUERIES [ROUNDS] | open [ROUNDS]");
    process::exit(2)
}

fn open(name: &str) -> Fst {
    let bytes = fs::read(name).unwrap_or_else(|_| {
        eprintln!("cannot read {}", name);
        process::exit(2)
    });
    Fst::from_bytes(bytes).unwrap_or_else(|error| {
        eprintln!("fst: {} ({})", error, name);
        process::exit(1)
    })
}

fn main() {
    let args: Vec<String> = env::args().collect();
    if args.len() < 3 {
        usage();
    }
    let rounds = |at: usize, default: usize| args.get(at).and_then(|text| text.parse().ok()).unwrap_or(default);
    match args[2].as_str() {
        "open" => {
            let count = rounds(3, 100);
            let mut times = Vec::new();
            let mut sum = 0u64;
            for _ in 0..count {
                let start = Instant::now();
                sum += open(&args[1]).len() as u64;
                times.push(start.elapsed().as_secs_f64() * 1000.0);
            }
            times.sort_by(|a, b| a.partial_cmp(b).unwrap());
            println!("open: {:.3} ms median, {:.3} ms best of {} ({})", times[times.len() / 2], times[0], count, sum);
        }
        "boggle" if args.len() > 3 => {
            let fst = open(&args[1]);
            let next = neighbours();
            let mut summary = Summary::new();
            for board in lines(&args[3]) {
                let mut boggle =
                    Boggle { fst: &fst, board: board.as_bytes(), next: &next, used: [false; CELLS], word: Vec::new(), found: Vec::new() };
                let root = fst.root();
                for cell in 0..CELLS {
                    boggle.from(cell, &root);
                }
                summary.add(&mut boggle.found);
            }
            summary.print("boggle");
        }
        "moves" if args.len() > 3 => {
            let fst = open(&args[1]);
            let mut summary = Summary::new();
            for position in positions(&args[3]) {
                let mut tiles = [0i32; 256];
                for &tile in &position.rack {
                    tiles[tile as usize] += 1;
                }
                let mut moves =
                    Moves { fst: &fst, position: &position, tiles, moves: Vec::new(), word: Vec::new(), start: 0, put: 0, touches: 0 };
                moves.generate();
                summary.add(&mut moves.moves);
            }
            summary.print("moves");
        }
        "lookup" if args.len() > 3 => {
            let fst = open(&args[1]);
            let queries = lines(&args[3]);
            let count = rounds(4, 5);
            let mut best = f64::MAX;
            let mut found = 0u64;
            for _ in 0..count {
                let start = Instant::now();
                found = queries.iter().filter(|word| fst.contains_key(word.as_bytes())).count() as u64;
                best = best.min(start.elapsed().as_secs_f64());
            }
            println!("lookups: {} found of {}, {:.2} M a second (best of {} rounds)", found, queries.len(),
                     queries.len() as f64 / best / 1e6, count);
        }
        _ => usage(),
    }
}
