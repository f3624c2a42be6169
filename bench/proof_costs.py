"""The check of compiled code on code made to cost it the most, beside the code that the compiler makes of a source of
about as many instructions. measure.py calls it."""
import subprocess
from pathlib import Path
from statistics import median

SIZE = 1_000_000
LINES = 160_000  # of the generated module, which the compiler makes into about a million instructions


def measure(build, run, generated_module, table, row, rounds):
    timer = build / "bench/proof_timer"
    names = subprocess.run([timer], check=True, capture_output=True, text=True).stdout.splitlines()
    Path("costly.vss").write_text(generated_module(LINES))

    def median_of(command):
        runs = [run(command) for _ in range(rounds)]
        fields = [result.output.split() for result in runs]
        seconds = median(float(field[1]) for field in fields)
        return fields[0], seconds, median(result.peak_mib for result in runs)

    table("checking code of about a million instructions", "instructions", "time", "peak memory", "steps for each")
    for number, name in enumerate(names):
        fields, seconds, peak = median_of([timer, str(number), str(SIZE)])
        steps = "refused" if fields[2] == "refused" else f"{int(fields[2]) / int(fields[0]):.1f}"
        row(name, f"{int(fields[0]):,}", f"{seconds * 1000:.0f} ms", f"{peak:.0f} MiB", steps)
    fields, seconds, peak = median_of([timer, "costly.vss"])
    compiling = median(float(run([timer, "costly.vss"]).output.split()[3]) for _ in range(rounds))
    row(
        f"the compiler's code of {LINES:,} lines",
        f"{int(fields[0]):,}",
        f"{seconds * 1000:.0f} ms",
        "",
        f"{int(fields[2]) / int(fields[0]):.1f}",
    )
    row(f"compiling those {LINES:,} lines", f"{int(fields[0]):,}", f"{compiling * 1000:.0f} ms", f"{peak:.0f} MiB", "")
