#!/usr/bin/env python3
"""Writes the seed sources of the fuzzers: every instruction form of the dialect, in small files."""
import os
import sys

R = ["A", "B", "C", "D", "E", "H", "L"]
PAIRS = ["BC", "DE", "HL", "SP"]
CC = ["NZ", "Z", "NC", "C", "PO", "PE", "P", "M"]
IDX = ["(IX+5)", "(IY-3)", "(IX)", "(IY+VALUE)", "(IX+#7F)", "(IY-128)"]
N = ["0", "#FF", "%10000001", "-1", "\"A\"", "VALUE", "LOOP-START"]
NN = ["#4000", "65535", "START", "LOOP+1", "TABLE-2"]


def forms():
    yield from ("CCF CPD CPDR CPI CPIR CPL DAA DI EI EXX HALT IND INDR INI INIR LDD LDDR LDI LDIR "
                "NEG NOP OTDR OTIR OUTD OUTI RETI RETN RLA RLCA RLD RRA RRCA RRD SCF").split()
    for op in ["ADD", "ADC", "SBC"]:
        for s in R + ["(HL)"] + IDX + N:
            yield f"{op} A,{s}"
        for p in PAIRS:
            yield f"{op} HL,{p}"
    for x in ["IX", "IY"]:
        for p in ["BC", "DE", x, "SP"]:
            yield f"ADD {x},{p}"
    for op in ["SUB", "AND", "OR", "XOR", "CP"]:
        for s in R + ["(HL)"] + IDX + N:
            yield f"{op} {s}"
    for op in ["INC", "DEC"]:
        for s in R + ["(HL)"] + IDX + PAIRS + ["IX", "IY"]:
            yield f"{op} {s}"
    for t in NN:
        yield f"CALL {t}"
        yield f"JP {t}"
        for c in CC:
            yield f"CALL {c},{t}"
            yield f"JP {c},{t}"
    yield from ["JP (HL)", "JP (IX)", "JP (IY)", "RET"]
    yield from (f"RET {c}" for c in CC)
    yield from ["JR LOOP", "DJNZ LOOP", "JR NZ,LOOP", "JR Z,START", "JR NC,LOOP+2", "JR C,LOOP"]
    yield from (f"RST {p}" for p in ["0", "8", "#10", "24", "32", "40", "48", "#38"])
    yield from ["EX (SP),HL", "EX (SP),IX", "EX (SP),IY", "EX AF,AF'", "EX DE,HL"]
    yield from (f"IN {r},(C)" for r in R + ["(HL)"])
    yield from ["IN A,(#FE)", "IN A,(254)", "OUT (#FE),A", "OUT (\"A\"),A"]
    yield from (f"OUT (C),{r}" for r in R)
    yield from ["IM 0", "IM 1", "IM 2"]
    for d in R:
        for s in R + ["(HL)"] + IDX[:2] + N[:3]:
            yield f"LD {d},{s}"
    yield from ["LD A,I", "LD A,R", "LD I,A", "LD R,A", "LD A,(BC)", "LD A,(DE)", "LD (BC),A",
                "LD (DE),A", "LD A,(#4000)", "LD (START),A", "LD SP,HL", "LD SP,IX", "LD SP,IY"]
    yield from (f"LD (HL),{s}" for s in R + N[:3])
    for i in IDX[:2]:
        yield from (f"LD {i},{s}" for s in R + N[:3])
    for p in PAIRS + ["IX", "IY"]:
        yield f"LD {p},#1234"
        yield f"LD {p},(#5C00)"
        yield f"LD (LOOP),{p}"
    for p in ["BC", "DE", "HL", "AF", "IX", "IY"]:
        yield f"PUSH {p}"
        yield f"POP {p}"
    for op in ["RLC", "RRC", "RL", "RR", "SLA", "SRA", "SRL"]:
        for s in R + ["(HL)"] + IDX[:2]:
            yield f"{op} {s}"
    for op in ["BIT", "RES", "SET"]:
        for b in range(8):
            for s in ["A", "(HL)", "(IX+1)", "(IY-1)"]:
                yield f"{op} {b},{s}"
    yield from ["DEFB 1,#FF,%10000001,-1,\"A\"", "DEFW 1,#1234,START", "DEFM \"A,B C\"",
                "DEFS 3", "DEFS #10", "DEFS 0", "ENT", "ORG #6000"]


HEADER = ["        ORG #8000", "START   LD A,5", "LOOP    DJNZ LOOP", "VALUE   EQU 100"]
FOOTER = ["TABLE   DEFB 1,2,3", "LATER   NOP"]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(out, exist_ok=True)
    lines = ["        " + f for f in forms()]
    chunk = 48
    for k in range(0, len(lines), chunk):
        body = HEADER + lines[k:k + chunk] + FOOTER
        with open(os.path.join(out, f"forms-{k // chunk:02d}.txt"), "w", newline="") as f:
            f.write("\r\n".join(body) + "\r\n")
    print(f"{len(lines)} forms in {(len(lines) + chunk - 1) // chunk} files")


if __name__ == "__main__":
    main()
