// placeholder until the folder has real code
