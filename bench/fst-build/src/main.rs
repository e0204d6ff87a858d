// fst-build: writes an fst set of the lines of a sorted, unique word list,
// the Rust fst crate's builder as a peer for the benchmark in bench/run.sh.
use std::env;
use std::fs::{self, File};
use std::io::BufWriter;
use std::process;

// Reads SORTED whole, inserts each line in order and writes the set to OUTPUT.
fn run(input: &str, output: &str) -> Result<(), Box<dyn std::error::Error>> {
    let text = fs::read(input)?;
    let writer = BufWriter::with_capacity(1 << 20, File::create(output)?);
    let mut builder = fst::SetBuilder::new(writer)?;
    for line in text.split(|&byte| byte == b'\n') {
        if !line.is_empty() {
            builder.insert(line)?;
        }
    }
    builder.finish()?;
    Ok(())
}

fn main() {
    let args: Vec<String> = env::args().collect();
    if args.len() != 3 {
        eprintln!("usage: fst-build SORTED OUTPUT");
        process::exit(2);
    }
    if let Err(error) = run(&args[1], &args[2]) {
        eprintln!("fst-build: {} ({})", error, args[1]);
        process::exit(1);
    }
}
