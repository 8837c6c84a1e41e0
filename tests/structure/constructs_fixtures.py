def make_constructs(put): pass
